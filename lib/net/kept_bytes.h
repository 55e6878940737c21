#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>

// A bound on what the network keeps for its owner: what all the sockets (they themselves and what has arrived for
// them), or all the connections, of one program keep together, within what those of all programs keep, so that
// neither a program nor a peer can fill the memory however many sockets or connections the program opens. Whatever
// keeps bytes holds its bound, and gives them back once it lets them go.
class KeptBytes {
public:
    explicit KeptBytes(size_t most, std::shared_ptr<KeptBytes> all = nullptr) : most_(most), all_(std::move(all)) {}
    KeptBytes(const KeptBytes&) = delete;
    ~KeptBytes() { give_back(kept_); }

    size_t kept() const { return kept_; }
    // How many more may be kept by this bound alone, and with the one of all.
    size_t own_room() const { return most_ - kept_; }
    size_t room() const { return all_ ? std::min(most_ - kept_, all_->room()) : most_ - kept_; }
    // False, keeping nothing, when they do not fit.
    bool keep(size_t bytes) {
        if (bytes > room())
            return false;
        kept_ += bytes;
        if (all_)
            all_->kept_ += bytes;
        return true;
    }
    void give_back(size_t bytes) {
        bytes = std::min(bytes, kept_);
        kept_ -= bytes;
        if (all_)
            all_->give_back(bytes);
    }

private:
    size_t most_, kept_ = 0;
    std::shared_ptr<KeptBytes> all_;
};

// What the sockets and the connections of one program keep, each kind bounded together. All that a program opens
// holds it, so it lasts while any of them does.
struct ProgramKeeping {
    ProgramKeeping(size_t most_datagrams, std::shared_ptr<KeptBytes> all_datagrams, size_t most_stream,
                   std::shared_ptr<KeptBytes> all_stream)
        : datagrams(most_datagrams, std::move(all_datagrams)), stream(most_stream, std::move(all_stream)) {}

    KeptBytes datagrams, stream;
};
