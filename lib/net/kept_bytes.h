#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

// A bound on what the network keeps for its owner: what all the sockets (they themselves and what has arrived for
// them), or all the connections, or all the packets waiting for their neighbours, of one program keep together, within
// what those of all programs keep, so that neither a program nor a peer can fill the memory however many sockets or
// connections the program opens. Whatever keeps bytes holds its bound, and gives them back once it lets them go.
//
// Each socket and connection also has a floor, a little that it may keep though all programs together keep all they
// may: strangers who fill the idle sockets of other programs, or peers who pour into their connections, would leave
// a program that holds little no first socket, lookup or fetch otherwise. What is kept on a floor counts in both
// bounds, so that it narrows what others may keep beyond theirs, but the one of all cannot refuse it. What a
// program's floors keep beyond the one of all has a bound of its own, small beside the program's, so that however
// many sockets or connections programs open, all of them together keep no more than the one of all and a floor's
// worth for each program. A socket's own cost is apart from that: it is what the socket is, bounded by the ports.
class KeptBytes {
public:
    explicit KeptBytes(size_t most, std::shared_ptr<KeptBytes> all = nullptr, size_t most_on_floor = 0)
        : most_(most), most_on_floor_(most_on_floor), all_(std::move(all)) {}
    KeptBytes(const KeptBytes&) = delete;
    ~KeptBytes() { give_back(kept_); }

    size_t kept() const { return kept_; }
    // How many more may be kept by this bound alone, and with the one of all.
    // What is kept on floors may have taken the one of all past its most.
    size_t own_room() const { return kept_ < most_ ? most_ - kept_ : 0; }
    size_t room() const { return all_ ? std::min(own_room(), all_->room()) : own_room(); }
    // How many more the floors may keep beyond the one of all, and how many more may be kept on a floor at all.
    size_t floor_room() const { return std::min(own_room(), most_on_floor_ - std::min(most_on_floor_, on_floor_)); }
    size_t room_on_floor() const { return all_ ? std::max(room(), floor_room()) : own_room(); }
    // False, keeping nothing, when they do not fit.
    bool keep(size_t bytes) { return bytes <= room() && count(bytes); }
    // The same on a floor.
    bool keep_on_floor(size_t bytes) {
        if (keep(bytes))
            return true;
        if (bytes > room_on_floor())
            return false;
        on_floor_ += bytes;
        return count(bytes);
    }
    // The same for a socket's own cost, which only this bound may refuse, and which comes back apart.
    bool keep_cost(size_t bytes) { return bytes <= own_room() && count(bytes); }
    void give_back_cost(size_t bytes) { drop(bytes); }
    // What comes back is taken off the floor first, which keeps what the floors hold beyond the one of all bounded
    // whichever bytes were kept where.
    void give_back(size_t bytes) { on_floor_ -= std::min(drop(bytes), on_floor_); }

private:
    bool count(size_t bytes) {
        kept_ += bytes;
        if (all_)
            all_->kept_ += bytes;
        return true;
    }

    size_t drop(size_t bytes) {
        bytes = std::min(bytes, kept_);
        kept_ -= bytes;
        if (all_)
            all_->drop(bytes);
        return bytes;
    }

    size_t most_, kept_ = 0, most_on_floor_, on_floor_ = 0;
    std::shared_ptr<KeptBytes> all_;
};
