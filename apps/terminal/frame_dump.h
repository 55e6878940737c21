#pragma once

#include "apps/terminal/terminal_job.h"
#include "apps/terminal/terminal_screen.h"
#include "lib/net/capture/packet_filter.h"

// A running tcpdump: prints a line for every frame that passes its filter, and their count when it is stopped.
class FrameDump : public TerminalJob {
public:
    FrameDump(TerminalScreen& screen, PacketCapture& capture, PacketFilter filter)
        : screen_(screen), watcher_(capture), filter_(std::move(filter)) {}

    Progress step() override;
    Progress interrupt() override;

private:
    void print(CapturedFrame& frame);

    TerminalScreen& screen_;
    PacketCapture::Watcher watcher_;
    PacketFilter filter_;
    int64_t dumped_ = 0;
};
