#pragma once

#include "lib/net/answer_rooms.h"
#include "lib/net/kept_bytes.h"

// What the sockets and the connections of one program keep, each kind bounded together, and the room that its fetches
// set aside for their answers. All that a program opens holds it, so it lasts while any of them does.
class ProgramKeeping : public std::enable_shared_from_this<ProgramKeeping> {
public:
    ProgramKeeping(size_t most_datagrams, std::shared_ptr<KeptBytes> all_datagrams, size_t datagrams_on_floor,
                   size_t most_stream, std::shared_ptr<KeptBytes> all_stream, size_t stream_on_floor)
        : datagrams(most_datagrams, std::move(all_datagrams), datagrams_on_floor),
          stream(most_stream, std::move(all_stream), stream_on_floor) {}
    ProgramKeeping(const ProgramKeeping&) = delete;

    // Held by what is set aside, so that it outlives that.
    std::shared_ptr<AnswerRooms> answers() { return {shared_from_this(), &answers_}; }

    KeptBytes datagrams, stream;

private:
    AnswerRooms answers_{stream};
};
