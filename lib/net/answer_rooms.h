#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include "lib/net/kept_bytes.h"

// The one owner of the room that one program's fetches set aside for their answers: it takes each room from the
// program's stream bound, on its floor where programs keep all they may, gives it back once, and says who may take
// room and who waits, so that however many fetches a program starts at once, they cannot share the room out so thinly
// that none becomes whole.
//
// Its order, as a fetch asks at each of its steps:
// 1. A fetch waits while another waits before it, in the order they first asked.
// 2. The first takes the room it asks for once the floor has it; while none of the program's rooms is held, nothing
//    would give any back, and it goes on with what there is: all it asked for, or none.
// 3. Any other waits, and may meanwhile hold a first room, so that an answer that fits in it waits for nothing.
// Room given back is the first waiter's at its next step, in whatever order the fetches are stepped: a later one that
// is stepped before it waits behind it. A fetch that ends, however it ends, leaves its place and gives its room back.
// A waiter that is not stepped holds up nobody: once one behind it has asked twice more with no ask of its own
// between, which no order of stepping each fetch once a round does to it, it has lost its place, and asks again at the
// back.
class AnswerRooms {
public:
    // Room set aside for one answer, which it gives back once: when it is let go, or dropped.
    class Room {
    public:
        Room() = default;
        Room(std::shared_ptr<AnswerRooms> rooms, size_t bytes) : rooms_(std::move(rooms)), bytes_(bytes) {
            ++rooms_->held_;
        }
        Room(Room&& other) noexcept : rooms_(std::move(other.rooms_)), bytes_(std::exchange(other.bytes_, 0)) {}
        Room& operator=(Room&& other) noexcept {
            if (this != &other) {
                let_go();
                rooms_ = std::move(other.rooms_);
                bytes_ = std::exchange(other.bytes_, 0);
            }
            return *this;
        }
        ~Room() { let_go(); }

        size_t bytes() const { return bytes_; }
        explicit operator bool() const { return bytes_ > 0; }
        void let_go() {
            if (!rooms_)
                return;
            rooms_->stream_.give_back(std::exchange(bytes_, 0));
            --rooms_->held_;
            rooms_.reset();
        }

    private:
        std::shared_ptr<AnswerRooms> rooms_;
        size_t bytes_ = 0;
    };

    // A fetch's place among those that wait, which it leaves when it has its room, or is dropped.
    class Place {
    public:
        Place() = default;
        Place(const Place&) = delete;
        ~Place() { leave(); }
        bool waits() const { return number_ && rooms_->waiting_.contains(*number_); }
        void leave() {
            if (number_)
                rooms_->waiting_.erase(*std::exchange(number_, std::nullopt));
            rooms_.reset();
            before_last_ = 0;
        }

    private:
        friend class AnswerRooms;
        std::shared_ptr<AnswerRooms> rooms_;
        std::optional<uint64_t> number_;
        // When it asked before its last ask, while it waits, counted in asks of all the places (0: it had not).
        uint64_t before_last_ = 0;
    };

    // The bound whose room it sets aside, which outlives it (both are its program's keeping).
    explicit AnswerRooms(KeptBytes& stream) : stream_(stream) {}
    AnswerRooms(const AnswerRooms&) = delete;

    // The room of that many bytes, when it is the place's turn (the order above); none while it waits, in its place.
    // Rooms and places hold what they came from.
    static std::optional<Room> take(const std::shared_ptr<AnswerRooms>& rooms, Place& place, size_t bytes) {
        auto& waiting = rooms->waiting_;
        const uint64_t ask = ++rooms->asks_;
        const auto own = place.number_ ? waiting.find(*place.number_) : waiting.end();
        if (own != waiting.end()) {
            // Those before it that have not asked since it asked before its last ask are not stepped.
            while (waiting.begin() != own && waiting.begin()->second < place.before_last_)
                waiting.erase(waiting.begin());
            place.before_last_ = std::exchange(own->second, ask);
        }
        const bool first = waiting.empty() || own == waiting.begin();
        if (first && (rooms->held_ == 0 || rooms->stream_.room_on_floor() >= bytes)) {
            place.leave();
            return take_if_there(rooms, bytes);
        }
        if (own == waiting.end()) {
            place.leave();
            place.rooms_ = rooms;
            place.number_ = rooms->next_number_++;
            waiting.emplace(*place.number_, ask);
        }
        return std::nullopt;
    }
    // A room of that many bytes if the floor has it, whoever waits; none otherwise.
    static Room take_if_there(const std::shared_ptr<AnswerRooms>& rooms, size_t bytes) {
        if (bytes == 0 || !rooms->stream_.keep_on_floor(bytes))
            return {};
        return {rooms, bytes};
    }
    // How many rooms are held, and how many fetches wait.
    int held() const { return held_; }
    size_t waiting() const { return waiting_.size(); }

private:
    KeptBytes& stream_;
    int held_ = 0;
    // The number of each place that waits, in the order they asked first, and when it asked last.
    std::map<uint64_t, uint64_t> waiting_;
    uint64_t next_number_ = 0;
    // Asks of all the places so far.
    uint64_t asks_ = 0;
};
