/*
 * Takes the captured frames in batches, prints those that the filter lets through, and counts them
 * for the closing line.
 */
#include "apps/terminal/frame_dump.h"

#include "lib/base/text.h"

TerminalJob::Progress FrameDump::step() {
    for (const PacketCapture::Frame& frame : watcher_.take())
        if (filter_.matches(*frame))
            print(*frame);
    // Also the answer when no frame came: the job never finishes by itself and runs until it is
    // interrupted.
    return Progress::RUNNING;
}

TerminalJob::Progress FrameDump::interrupt() {
    screen_.puts_line(Text::counted(dumped_, "frame") + " printed.", Theme::DIM);
    return Progress::DONE;
}

void FrameDump::print(CapturedFrame& frame) {
    PacketDissector::describe(frame);
    screen_.puts_line(fmt::format("{} {:3} {:5} {} → {}  {}", frame.time(), frame.way(), frame.protocol,
                                  PacketDissector::source_of(frame.bytes), PacketDissector::destination_of(frame.bytes),
                                  frame.summary),
                      protocol_color(frame.protocol));
    ++dumped_;
}
