#include "lib/net/packet_capture.h"

#include <algorithm>
#include <utility>

#include "lib/platform/precise_time.h"

std::string CapturedFrame::time() const {
    return fmt::format("{}.{:03}", micros / 1'000'000, micros / 1000 % 1000);
}

PacketCapture::Watcher::Watcher(PacketCapture& capture) : capture_(capture), seen_(capture.count_) {
    capture_.watch();
}

PacketCapture::Watcher::~Watcher() {
    capture_.unwatch();
}

std::vector<PacketCapture::Frame> PacketCapture::Watcher::take() {
    return capture_.after(std::exchange(seen_, capture_.count_));
}

void PacketCapture::unwatch() {
    watchers_ = std::max(watchers_ - 1, 0);
    if (watchers_ == 0)
        clear();
}

void PacketCapture::record(CapturedFrame::Direction direction, ByteVector bytes) {
    if (frames_.size() == KEPT_FRAMES)
        frames_.pop_front();
    frames_.push_back(std::make_shared<CapturedFrame>(CapturedFrame{
        .number = ++count_, .micros = PreciseTime::micros(), .direction = direction, .bytes = std::move(bytes)}));
}

std::vector<PacketCapture::Frame> PacketCapture::after(int64_t number) const {
    return {std::ranges::upper_bound(frames_, number, {}, &CapturedFrame::number), frames_.end()};
}
