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
// What the serial line is yet to take, as it will go out, from `sent` on; and whether what went out last ended a line.
std::string waiting_bytes;
size_t sent = 0;
bool in_a_line = false;
// Beside each line kept, whose it is; and how many lines each part keeps, for the parts that keep any.
std::deque<Whose> kept_whose;
std::map<Whose, size_t, std::owner_less<>> kept_of;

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
    const auto line = std::ranges::find_if(kept_whose, [&](const Whose& whose) { return kept_of.at(whose) == most; });
    if (const auto part = kept_of.find(*line); --part->second == 0)
        kept_of.erase(part);
    kept.erase(kept.begin() + (line - kept_whose.begin()));
    kept_whose.erase(line);
}

// Memory keeps the start of each line, cut where a character begins.
void keep(const Whose& whose, std::string_view raw) {
    for (const std::string_view line : last_lines(raw)) {
        const std::string_view part = Utf8::fit_bytes(line, KEPT_LINE_BYTES);
        kept.push_back(Text::escaped(part, Text::LineFeeds::KEPT) + (part.size() < line.size() ? "…" : ""));
        kept_whose.push_back(whose);
        ++kept_of[whose];
    }
    while (kept.size() > KEPT_LINES)
        drop_one();
}

// Sends the first bytes of what waits, as many as given at most. While a line is under way standard error is held
// back, so that no line breaks into another.
void send_waiting(size_t most) {
    const std::string_view bytes = std::string_view(waiting_bytes).substr(sent, most);
    if (bytes.empty())
        return;
    for (const char byte : bytes)
        send(byte);
    sent += bytes.size();
    if (const bool ended = bytes.back() == '\n'; ended == in_a_line) {
        in_a_line = !ended;
        HW::hw_log_in_a_line(in_a_line);
    }
    if (sent == waiting_bytes.size()) {
        waiting_bytes.clear();
        sent = 0;
    } else if (sent > waiting_bytes.size() / 2) {
        waiting_bytes.erase(0, sent);
        sent = 0;
    }
}

// A line as the serial line takes it.
void add_waiting(std::string_view line) {
    const std::string_view part = Utf8::fit_bytes(line, LINE_BYTES);
    waiting_bytes += Text::escaped(part, Text::LineFeeds::KEPT);
    if (part.size() < line.size())
        waiting_bytes += fmt::format("… ({} bytes more)", line.size() - part.size());
    waiting_bytes += '\n';
}

bool is_system(const Whose& whose) {
    return !whose.owner_before(Whose()) && !Whose().owner_before(whose);
}

} // namespace

void log(std::string_view raw, void (*between)()) {
    log(Whose(), raw, between);
}

void log(const Whose& whose, std::string_view raw, void (*between)()) {
    keep(whose, raw);
    for (size_t at = 0; at <= raw.size();) {
        const size_t end = std::min(raw.find('\n', at), raw.size());
        add_waiting(raw.substr(at, end - at));
        at = end + 1;
        if (is_system(whose))
            send_waiting(waiting());
        else if (between)
            while (waiting() > 0) {
                send_waiting(SENT_AT_ONCE);
                if (waiting() > 0 || at <= raw.size())
                    between();
            }
        else if (waiting() > MOST_WAITING)
            send_waiting(waiting() - MOST_WAITING);
    }
    if (!between)
        send_waiting(SENT_BETWEEN_STEPS);
}

size_t waiting() {
    return waiting_bytes.size() - sent;
}

void send_waiting() {
    send_waiting(SENT_BETWEEN_STEPS);
}

const std::deque<std::string>& lines() {
    return kept;
}

} // namespace Serial
