#include "apps/terminal/frame_dump.h"

#include "lib/base/text.h"
#include "lib/net/capture/packet_summary.h"

TerminalJob::Progress FrameDump::step() {
    for (const PacketCapture::Frame& frame : watcher_.take())
        if (filter_.matches(*frame))
            print(*frame);
    return Progress::RUNNING;
}

TerminalJob::Progress FrameDump::interrupt() {
    screen_.puts_line(Text::counted(dumped_, "frame") + " printed.", Theme::DIM);
    return Progress::DONE;
}

void FrameDump::print(const CapturedFrame& frame) {
    const PacketDissector layers(frame.bytes);
    screen_.puts_line(fmt::format("{} {:3} {:5} {} → {}  {}", frame.time(), frame.way(),
                                  protocol_name(layers.protocol()), layers.source(), layers.destination(),
                                  PacketSummary::of(layers)),
                      protocol_color(layers.protocol()));
    ++dumped_;
}
