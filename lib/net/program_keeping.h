#pragma once

#include "lib/net/answer_rooms.h"
#include "lib/net/kept_bytes.h"

// What the sockets and the connections of one program keep, each kind bounded together, the packets it sent that wait
// for their neighbour's card address, and the room that its fetches set aside for their answers. All that a program
// opens or holds back holds it, so it lasts while any of them does.
class ProgramKeeping : public std::enable_shared_from_this<ProgramKeeping> {
public:
    // One program's bound on a kind of thing, within the one of all programs, and its floor.
    struct Bound {
        size_t most;
        std::shared_ptr<KeptBytes> all;
        size_t on_floor;
    };

    ProgramKeeping(const Bound& datagrams, const Bound& stream, const Bound& held)
        : datagrams(datagrams.most, datagrams.all, datagrams.on_floor),
          stream(stream.most, stream.all, stream.on_floor),
          held(held.most, held.all, held.on_floor) {}
    ProgramKeeping(const ProgramKeeping&) = delete;

    // Held by what is set aside, so that it outlives that.
    std::shared_ptr<AnswerRooms> answers() { return {shared_from_this(), &answers_}; }
    // Held by each packet that waits, for the same reason.
    std::shared_ptr<KeptBytes> held_packets() { return {shared_from_this(), &held}; }

    KeptBytes datagrams, stream, held;

private:
    AnswerRooms answers_{stream};
};
