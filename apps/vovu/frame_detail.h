#pragma once

#include "lib/net/packet_capture.h"

// What the viewer says about the chosen frame: its header lines, an empty line and its hex dump, and the part in view.
class FrameDetail {
public:
    const std::vector<std::string>& lines() const { return lines_; }
    bool is_header(int line) const { return line < header_lines_; }
    int top() const { return top_; }

    // Of that frame, or of none. Answers whether it was about another before.
    bool describe(const PacketCapture::Frame& frame);
    void scroll(int lines, int lines_in_view);

private:
    PacketCapture::Frame frame_;
    std::vector<std::string> lines_;
    int header_lines_ = 0, top_ = 0;
};
