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
// Whose a line is. The lines kept are shared out in parts: the programs counted in one share (ProgramMark::Share) have
// one part of them together, and the system's own lines, which are nobody's, another. Once the lines kept are
// KEPT_LINES, the line that goes for a new one is the oldest of the part that keeps the most lines. So each part keeps
// its newest lines up to KEPT_LINES divided by the number of parts that have lines kept, its floor, whatever the others
// log: a program that logs without end beside the system's own lines leaves them their newest 100. What the system
// says of a program (that a task of it failed, that its finalizers were stopped) is the system's line but counts in
// the program's part, so that a program that makes the system speak for it takes no more than its own part either.
// What a program says itself is marked as its own: each of its lines begins with "[program N] ", N its share's number,
// on the serial line and among the lines kept, so that none of them passes for the system's or another program's.
struct Whose {
    // The system's own line.
    Whose() = default;
    // A program's own words, from where it logs or prints.
    static Whose program(const ProgramMark::SharedBy& share) { return Whose(share, share ? share->number : 0); }
    // The system's words about a program, counted in its part; the system's part where there is none.
    static Whose about(const ProgramMark::SharedBy& share) { return Whose(share, 0); }

    ProgramMark::ShareNoted part;
    // The number of the program whose words these are, or 0 for the system's.
    uint64_t speaker = 0;

private:
    Whose(const ProgramMark::SharedBy& share, uint64_t number) : part(share), speaker(number) {}
};
// Of each line, the serial line takes the first bytes, about a tenth of a second of its time, and says how many more
// there were: a name or a text that a program hands the system may be of any length.
constexpr size_t LINE_BYTES = 16 * 1024;

// A text whose lines are meant, such as what a program prints, the system's own or a program's (marked as its).
// Its other control characters are written out, so that nothing in it can steer the terminal that shows the log. It
// goes out a line at a time, and `between`, if given, is called after each line but the last: a program's task may be
// paused there. Nothing that the call owns is alive across it, so a task that is never unwound from it leaves nothing
// behind.
void log(std::string_view text, void (*between)() = nullptr);
void log(const Whose& whose, std::string_view text, void (*between)() = nullptr);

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

// A line of the system's own about what a program did, counted in that program's part (Whose::about).
template <typename First, typename... Rest>
void log_about(const Whose& about, fmt::format_string<const First&, const Rest&...> text, const First& first,
               const Rest&... rest) {
    log(about, fmt::vformat(text, fmt::make_format_args(shown(first), shown(rest)...)));
}

// Oldest first, whoever's they are.
const std::deque<std::string>& lines();

} // namespace Serial
