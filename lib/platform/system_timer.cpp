#include "lib/platform/system_timer.h"

#include "boot/multiboot.h"
#include "lib/base/text.h"
#include "lib/platform/calibration.h"
#include "lib/platform/cmos_rtc.h"
#include "lib/platform/pics.h"
#include "lib/platform/serial.h"

namespace SystemTimer {
namespace {

constexpr int64_t MIN_COUNT = 100, MAX_COUNT = 0xFFFFFFFF;
// Fewer would measure a counter that barely runs.
constexpr int64_t MIN_CYCLES = 10'000;
constexpr uint8_t PIT_SQUARE_WAVE = 0x36; // channel 0, low byte then high byte, mode 3

std::optional<LocalApic> ticking_apic;

using Rates = Calibration::Rates;

std::optional<Rates> measured(const LocalApic& apic, const std::optional<ReferenceCounter>& counter) {
    if (!counter || !counter->counting())
        return std::nullopt;
    return Calibration::by_counter(apic, *counter);
}

std::optional<Rates> measured_by_pm_timer(const LocalApic& apic, const Acpi& acpi) {
    return measured(apic, ReferenceCounter::pm_timer(acpi));
}

std::optional<Rates> measured_by_hpet(const LocalApic& apic, const Acpi& acpi) {
    return measured(apic, ReferenceCounter::hpet(acpi));
}

// The clock's seconds are too coarse to measure the time-stamp counter by as well: its ticks are the interrupts.
std::optional<Rates> measured_by_rtc(const LocalApic& apic, const Acpi& acpi) {
    if (acpi.no_cmos_clock() || !CmosRtc::running())
        return std::nullopt;
    const auto counts = Calibration::by_rtc(apic);
    return counts ? std::optional(Rates{*counts, 0}) : std::nullopt;
}

// A clock to measure the APIC's timer against. One that the machine lacks measures nothing.
struct Reference {
    std::string_view choice, name;
    std::optional<Rates> (*measure)(const LocalApic&, const Acpi&);
};

constexpr Reference REFERENCES[] = {
    {"pmtimer", "ACPI PM timer", measured_by_pm_timer},
    {"hpet", "HPET", measured_by_hpet},
    {"rtc", "CMOS clock", measured_by_rtc},
};

std::string command_line_choice() {
    constexpr std::string_view KEY = "timer=";
    const auto* info = reinterpret_cast<const Multiboot::Info*>(HW::hw_multiboot());
    std::string choice = "auto";
    for (const std::string& word : Text::words(info ? Multiboot::command_line(*info) : ""))
        if (word.starts_with(KEY))
            choice = word.substr(KEY.size());
    return choice;
}

// The timer's counts a tick, by the first allowed reference that gives a usable number.
std::optional<Rates> apic_calibrated(const LocalApic& apic, std::string_view choice) {
    apic.setup();
    const Acpi acpi;
    Serial::log(acpi.summary());
    for (const Reference& reference : REFERENCES) {
        const bool allowed = choice == "auto" || choice == reference.choice;
        const auto rates = allowed ? reference.measure(apic, acpi) : std::nullopt;
        if (!rates)
            continue;
        if (rates->counts >= MIN_COUNT && rates->counts <= MAX_COUNT) {
            Serial::log("timer: local APIC, {} counts a tick, measured by the {}", rates->counts, reference.name);
            return rates;
        }
        Serial::log("timer: local APIC not usable by {} ({} a tick)", reference.name, rates->counts);
    }
    return std::nullopt;
}

// Periods that the machine merged into one interrupt are counted by the time-stamp counter, where it was measured.
// The kernel reckons them from the moment it is told, so the timer starts right after.
int64_t count_ticks_by(int64_t cycles) {
    const int64_t counted_by = cycles >= MIN_CYCLES ? cycles : 0;
    HW::hw_count_ticks_by(counted_by);
    return counted_by;
}

void log_tick_count(int64_t cycles) {
    if (cycles > 0)
        Serial::log("timer: an interrupt counts the ticks of {} processor cycles each that have passed", cycles);
    else
        Serial::log("timer: each interrupt counts one tick");
}

void start_pit() {
    HW::hw_outb(PIT_COMMAND, PIT_SQUARE_WAVE);
    HW::hw_outb(PIT_CHANNEL0, PIT_RELOAD & 0xFF);
    HW::hw_outb(PIT_CHANNEL0, PIT_RELOAD >> 8);
    Serial::log("timer: PIT, 100 Hz");
}

} // namespace

void start() {
    const std::string choice = command_line_choice();
    const auto apic = choice == "pit" ? std::nullopt : LocalApic::find();
    const auto rates = apic ? apic_calibrated(*apic, choice) : std::nullopt;
    ticking_apic = rates ? apic : std::nullopt;

    Pics::setup(ticking_apic ? Pics::PitLine::MASKED : Pics::PitLine::OPEN);
    const int64_t cycles = count_ticks_by(rates ? rates->cycles : 0);
    if (ticking_apic)
        ticking_apic->start_periodic(static_cast<uint32_t>(rates->counts));
    else
        start_pit();
    log_tick_count(cycles);
    HW::hw_sti();
}

std::string_view source() {
    return ticking_apic ? "local APIC" : "PIT";
}

const std::optional<LocalApic>& local_apic() {
    return ticking_apic;
}

} // namespace SystemTimer
