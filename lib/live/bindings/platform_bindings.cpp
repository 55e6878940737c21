/*
 * Puts the clock, hardware ports, PCI devices, the serial log and dice within reach of Ruby
 * programs. Most names go straight to the native function; a lambda stands between where an
 * argument needs a check or a conversion first. Numbers that native code would take on trust, such
 * as a month or a register's index, are checked here and raise a Ruby error. bind_platform
 * registers the lot.
 */
#include "lib/base/dice.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/bindings/paced.h"
#include "lib/platform/clock.h"
#include "lib/platform/pci.h"
#include "lib/platform/port.h"
#include "lib/platform/serial.h"
#include "lib/ruby/binding.h"

using Tessarine::Class, Tessarine::Module, Tessarine::Printable;

// A date reaches Ruby as a plain array, so 5 March 2024 arrives as [2024, 3, 5]. The
// specialization has to stand above the Clock bindings that answer a date, because C++ wants it
// declared before its first use.
template <>
struct Tessarine::Convert<Clock::Date> {
    static Raw to_ruby(Clock::Date date) {
        return Convert<std::vector<int>>::to_ruby({date.year, date.month, date.day});
    }
};

namespace {

// A year has a next one and a month exists.
Clock::Date checked_date(int16_t year, int month, int day) {
    // The order of the tests matters: days_in is asked only once the month is known to lie in 1 to
    // 12. For 2023, 2, 29 the day is over 28 and the call raises; 2024, 2, 29 passes.
    if (month < 1 || month > 12 || day < 1 || day > Clock::days_in(year, month))
        throw ArgumentError("invalid date");
    return {year, month, day};
}

// Valid numbers run from 0 to PCI::BARS - 1. A negative one raises too, and does not count from
// the end as a Ruby array's index would.
int checked_bar(int n) {
    if (n < 0 || n >= PCI::BARS)
        throw IndexError("there is no base address register {}", n);
    return n;
}

// Raw hardware: as on the bus itself, only the low bits of a port or a value count.
void bind_port() {
    Module("Port")
        .def("inb", [](int64_t port) { return Port::inb(port); })
        .def("inw", [](int64_t port) { return Port::inw(port); })
        .def("inl", [](int64_t port) { return Port::inl(port); })
        .def("outb", [](int64_t port, int64_t value) { Port::outb(port, value); })
        .def("outw", [](int64_t port, int64_t value) { Port::outw(port, value); })
        .def("outl", [](int64_t port, int64_t value) { Port::outl(port, value); })
        .def<&Port::peek32>("peek32")
        .def("poke32", [](Address address, int64_t value) { Port::poke32(address, value); })
        .def<&Port::ticks>("ticks");
}

void bind_clock() {
    // days_in borrows checked_date with day 1, which exists in each month, so that only the month
    // is really tested: month 13 raises before Clock::days_in sees it. day_before and day_after
    // need the whole date to exist.
    Module("Clock")
        .def<&Clock::offset>("offset")
        .def<&Clock::set_offset>("offset=")
        .def<&Clock::twelve_hour>("twelve_hour")
        .def<&Clock::set_twelve_hour>("twelve_hour=")
        .def<&Clock::show_seconds>("show_seconds")
        .def<&Clock::set_show_seconds>("show_seconds=")
        .def<&Clock::cmos>("cmos")
        .def<&Clock::minute_of_day>("minute_of_day")
        .def<&Clock::hour>("hour")
        .def<&Clock::minute>("minute")
        .def<&Clock::second>("second")
        .def<&Clock::date>("date")
        .def<&Clock::year>("year")
        .def<&Clock::month>("month")
        .def<&Clock::day>("day")
        .def<&Clock::leap>("leap?")
        .def("days_in",
             [](int16_t year, int month) { return Clock::days_in(year, checked_date(year, month, 1).month); })
        .def("day_before", [](int16_t y, int m, int d) { return Clock::day_before(checked_date(y, m, d)); })
        .def("day_after", [](int16_t y, int m, int d) { return Clock::day_after(checked_date(y, m, d)); })
        .def<&Clock::date_label>("date_label")
        .def<&Clock::hm>("hm")
        .def<&Clock::hms>("hms")
        .def<&Clock::now>("now")
        .def<&Clock::label>("label")
        .def<&Clock::zone_name>("zone_name");
}

// Looking only. Whoever means to reprogram a device under its driver has Port for that.
void bind_pci() {
    // bar and memory_region pass their number through checked_bar, so one out of range raises
    // IndexError before PCI is asked. In find_any the lambda's own vector holds the converted ids
    // until the search returns.
    Module("PCI")
        .constant("DISPLAY", PCI::DISPLAY)
        .def<&PCI::scan>("scan")
        .def<&PCI::devices>("devices")
        .def<&PCI::read>("read")
        .def<&PCI::absent>("absent?")
        .def<&PCI::header_type>("header_type")
        .def<&PCI::find>("find")
        .def<&PCI::find_class>("find_class")
        .def("find_any", [](uint16_t vendor, std::vector<uint16_t> ids,
                            uint8_t wanted) { return PCI::find_any(vendor, ids, wanted); })
        .def<&PCI::all_of>("all_of")
        .def<&PCI::all_of_subclass>("all_of_subclass")
        .def("bar", [](PCI::Location device, int n) { return PCI::bar(device, checked_bar(n)); })
        .def("memory_region", [](PCI::Location device, int n) { return PCI::memory_region(device, checked_bar(n)); })
        .def<&PCI::memory_bar>("memory_bar");
}

} // namespace

void Bindings::bind_platform() {
    bind_port();
    bind_clock();
    bind_pci();
    Module("Serial")
        .def("log",
             [](Printable line) {
                 // A short text goes out at once from the call's frame, as every tick of a program's log does, with
                 // nothing made for it; a long one is kept where a killed task lets go of it, and lets the others run
                 // between its lines.
                 const Serial::Whose whose = Scheduler::whose_lines(Velmar::sched().running_program());
                 // The size counts bytes, and a text of exactly CHARACTERS_PER_PACE already takes
                 // the long way. Both ways answer the text with a newline added.
                 if (line.text.size() < Gfx::CHARACTERS_PER_PACE) {
                     Serial::log(whose, line.text);
                     return line.text + "\n";
                 }
                 // The move takes the text out of line, so from here on it is read through the
                 // kept string alone.
                 const Paced::Kept text = Paced::kept(std::move(line));
                 // Other tasks may run during this call. That is why whose was settled beforehand,
                 // while the caller was still the running program.
                 Serial::log(whose, *text, &Paced::take_turn);
                 return *text + "\n";
             })
        .def("lines", [] { return std::vector(Serial::lines().begin(), Serial::lines().end()); });
    // The seed comes from the caller, and inspect shows neither it nor the state of the dice.
    Class<Dice>("Dice")
        .def_self("new", [](int64_t seed) { return Dice(seed); })
        .def<&Dice::roll>("roll")
        .def<&Dice::between>("between")
        .def("inspect", [](const Dice&) { return "#<Dice>"; });
}
