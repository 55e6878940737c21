#include "lib/platform/serial.h"

#include <algorithm>
#include <map>
#include <ranges>

#include <fmt/format.h>

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/platform/hw.h"

namespace Serial {
namespace {

constexpr uint16_t DATA = 0x3F8, LINE_STATUS = 0x3FD;
constexpr uint8_t TRANSMITTER_EMPTY = 1 << 5;

std::deque<std::string> kept;
// Beside each line kept, the part that it counts in; and how many lines each part keeps, for the parts that keep any.
std::deque<ProgramMark::ShareNoted> kept_whose;
std::map<ProgramMark::ShareNoted, size_t, std::owner_less<>> kept_of;

void send(char byte) {
    while (!(HW::hw_inb(LINE_STATUS) & TRANSMITTER_EMPTY))
        HW::hw_pause();
    HW::hw_outb(DATA, byte);
}

// The last lines of a text, without the empty ones at its end.
std::deque<std::string_view> last_lines(std::string_view text) {
    std::deque<std::string_view> lines;
    for (size_t at = 0; at <= text.size();) {
        const size_t end = std::min(text.find('\n', at), text.size());
        lines.push_back(text.substr(at, end - at));
        if (lines.size() > KEPT_LINES)
            lines.pop_front();
        at = end + 1;
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The oldest line of the part that keeps the most, or of the part among those that keep as many whose oldest line is
// the oldest.
void drop_one() {
    const size_t most = std::ranges::max(kept_of | std::views::values);
    const auto line = std::ranges::find_if(kept_whose, [&](const auto& part) { return kept_of.at(part) == most; });
    if (const auto part = kept_of.find(*line); --part->second == 0)
        kept_of.erase(part);
    kept.erase(kept.begin() + (line - kept_whose.begin()));
    kept_whose.erase(line);
}

// What each line of a program's own begins with.
std::string mark(const Whose& whose) {
    return whose.speaker ? fmt::format("[program {}] ", whose.speaker) : std::string();
}

// Memory keeps the start of each line, cut where a character begins.
void keep(const Whose& whose, std::string_view raw) {
    for (const std::string_view line : last_lines(raw)) {
        const std::string_view part = Utf8::fit_bytes(line, KEPT_LINE_BYTES);
        kept.push_back(mark(whose) + Text::escaped(part, Text::LineFeeds::KEPT) +
                       (part.size() < line.size() ? "…" : ""));
        kept_whose.push_back(whose.part);
        ++kept_of[whose.part];
    }
    while (kept.size() > KEPT_LINES)
        drop_one();
}

void send(std::string_view bytes) {
    for (const char byte : bytes)
        send(byte);
}

} // namespace

void log(std::string_view raw, void (*between)()) {
    log(Whose(), raw, between);
}

void log(const Whose& whose, std::string_view raw, void (*between)()) {
    keep(whose, raw);
    // A line feed at the end ends the last line, as a program's `puts` does, rather than beginning an empty one.
    const size_t last = raw.ends_with('\n') ? raw.size() - 1 : raw.size();
    for (size_t at = 0; at <= last;) {
        const size_t end = std::min(raw.find('\n', at), last);
        const std::string_view line = raw.substr(at, end - at), part = Utf8::fit_bytes(line, LINE_BYTES);
        send(mark(whose) + Text::escaped(part, Text::LineFeeds::KEPT));
        if (part.size() < line.size())
            send(fmt::format("… ({} bytes more)", line.size() - part.size()));
        send('\n');
        at = end + 1;
        if (between && at <= last)
            between();
    }
}

const std::deque<std::string>& lines() {
    return kept;
}

} // namespace Serial
