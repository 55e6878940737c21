#pragma once

#include <deque>
#include <memory>
#include <string>

#include "lib/base/bytes.h"

// One frame as it came from the card or went to it.
struct CapturedFrame {
    enum class Direction { INCOMING, OUTGOING };

    int64_t number; // counts from 1
    int64_t micros; // since boot
    Direction direction;
    ByteVector bytes; // shared by everyone who looks at the frame, and never changed
    // The dissector's name for the frame and its line about it, made the first time somebody needs them and the same
    // from then on; empty until then.
    std::string protocol, summary;

    bool outgoing() const { return direction == Direction::OUTGOING; }
    std::string_view way() const { return outgoing() ? "out" : "in"; }
    // Seconds since boot, with three decimals.
    std::string time() const;
};

// The newest frames that went in and out. They are kept only while somebody watches.
class PacketCapture {
public:
    static constexpr size_t KEPT_FRAMES = 256;

    using Frame = std::shared_ptr<CapturedFrame>;

    // Keeps the capture recording for as long as it lives.
    class Watcher {
    public:
        explicit Watcher(PacketCapture& capture);
        Watcher(const Watcher&) = delete;
        ~Watcher();

        // The frames recorded since the last call, as far as they are still kept.
        std::vector<Frame> take();

    private:
        PacketCapture& capture_;
        int64_t seen_;
    };

    bool recording() const { return watchers_ > 0; }
    int64_t count() const { return count_; }

    // Answers how many watch now.
    int watch() { return ++watchers_; }
    // When the last watcher has gone, the frames go too.
    void unwatch();
    void record(CapturedFrame::Direction direction, ByteVector bytes);
    std::vector<Frame> after(int64_t number) const;
    // The numbering goes on.
    void clear() { frames_.clear(); }

private:
    std::deque<Frame> frames_;
    int watchers_ = 0;
    int64_t count_ = 0;
};
