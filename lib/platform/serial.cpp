#include "lib/platform/serial.h"

#include "lib/base/text.h"
#include "lib/platform/hw.h"

namespace Serial {
namespace {

constexpr uint16_t DATA = 0x3F8, LINE_STATUS = 0x3FD;
constexpr uint8_t TRANSMITTER_EMPTY = 1 << 5;

std::deque<std::string> kept;

void send(char byte) {
    while (!(HW::hw_inb(LINE_STATUS) & TRANSMITTER_EMPTY))
        HW::hw_pause();
    HW::hw_outb(DATA, byte);
}

} // namespace

void log(std::string_view raw) {
    const std::string text = Text::escaped(raw, Text::LineFeeds::KEPT);
    for (std::string& line : Text::split(text, "\n"))
        kept.push_back(std::move(line));
    while (kept.size() > KEPT_LINES)
        kept.pop_front();

    for (const char byte : text)
        send(byte);
    send('\n');
}

const std::deque<std::string>& lines() {
    return kept;
}

} // namespace Serial
