#pragma once

#include <deque>
#include <string>
#include <string_view>

#include <fmt/core.h>

#include "lib/base/program_mark.h"
#include "lib/base/text.h"

// The system's log: lines on the first serial port, of which the newest are also kept in memory. The serial line is
// the record, and takes every line; the lines kept are shared out between the system and the programs, so that one
// that logs without end never pushes out the others' lines, the system's own among them.
namespace Serial {

// Of each line, memory keeps the first bytes, as many as a view of the log shows and more.
constexpr size_t KEPT_LINES = 200, KEPT_LINE_BYTES = 1024;
// Whose a line is, for the lines kept: the programs counted in one share (ProgramMark::Share) have one part of them
// together, and the system's own lines, which are nobody's, another. Once the lines kept are KEPT_LINES, the line that
// goes for a new one is the oldest of the part that keeps the most lines. So each part keeps its newest lines up to
// KEPT_LINES divided by the number of parts that have lines kept, its floor, whatever the others log: a program that
// logs without end beside the system's own lines leaves them their newest 100.
using Whose = ProgramMark::ShareNoted;
// The serial line takes a while for each byte, about a microsecond under emulation and a hundred on a real line, and
// the processor waits for it meanwhile: so a program's lines go out a piece at a time in its own task's time, which
// may be paused between pieces, or else wait for the scheduler to send a piece in each round, so that sending them
// never keeps another task waiting past its turn. A program's task sends SENT_AT_ONCE bytes of its log before it may
// be paused, and SENT_BETWEEN_STEPS of what it prints, as the scheduler does in a round; no more than MOST_WAITING
// bytes wait, past which a program's line goes out at once.
constexpr size_t SENT_AT_ONCE = 512, SENT_BETWEEN_STEPS = 2048, MOST_WAITING = 64 * 1024;
// Of each line, the serial line takes the first bytes, about a tenth of a second of its time, and says how many more
// there were: a name or a text that a program hands the system may be of any length.
constexpr size_t LINE_BYTES = 16 * 1024;

// A text whose lines are meant, such as what a program prints, the system's own or the lines of a program's share.
// Its other control characters are written out, so that nothing in it can steer the terminal that shows the log. The
// serial line takes its lines in order, after what waits before them, and whole: while one is under way, standard
// error waits for its end. The system's own go out at once. A program's go out SENT_AT_ONCE bytes at a time where
// `between` is given, which is called after each piece but the last: a program's task may be paused there. Nothing that
// the call owns is alive across it, so a task that is never unwound from it leaves nothing behind. Without it, the
// first SENT_BETWEEN_STEPS bytes of what waits go out at once, and the rest waits for send_waiting().
void log(std::string_view text, void (*between)() = nullptr);
void log(const Whose& whose, std::string_view text, void (*between)() = nullptr);

// How many bytes wait for the serial line.
size_t waiting();
// Sends the next SENT_BETWEEN_STEPS bytes of them, at most.
void send_waiting();

// A piece of text in a line of the system's own is written out whole, line feeds too: a name from a disk, a message
// from a program or a text from a peer cannot forge a line. Numbers and the like go in as they are.
template <typename Value>
decltype(auto) shown(const Value& value) {
    if constexpr (std::is_convertible_v<const Value&, std::string_view>)
        return Text::escaped(value);
    else
        return (value);
}

template <typename First, typename... Rest>
void log(fmt::format_string<const First&, const Rest&...> text, const First& first, const Rest&... rest) {
    log(fmt::vformat(text, fmt::make_format_args(shown(first), shown(rest)...)));
}

// Oldest first, whoever's they are.
const std::deque<std::string>& lines();

} // namespace Serial
