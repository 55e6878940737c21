/*
 * Turns a frame into text once, when the choice changes, and keeps the scroll position within its
 * lines.
 */
#include "apps/vovu/frame_detail.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/net/capture/packet_detail.h"

bool FrameDetail::describe(const PacketCapture::Frame& frame) {
    if (frame == frame_)
        return false;
    *this = {};
    frame_ = frame;
    if (frame) {
        lines_ = PacketDetail::lines(*frame);
        // Counted before the empty line goes in, so is_header() is false for that line and the
        // dump.
        header_lines_ = count_of(lines_);
        lines_.emplace_back();
        std::ranges::move(PacketDetail::hex_dump(frame->bytes), std::back_inserter(lines_));
    }
    return true;
}

void FrameDetail::scroll(int lines, int lines_in_view) {
    top_ = std::clamp(top_ + lines, 0, std::max(count_of(lines_) - lines_in_view, 0));
}
