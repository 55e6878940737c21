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
constexpr uint8_t PIT_SQUARE_WAVE = 0x36; // channel 0, low byte then high byte, mode 3

std::optional<LocalApic> ticking_apic;

std::optional<int64_t> measured(const LocalApic& apic, const std::optional<ReferenceCounter>& counter) {
    if (!counter || !counter->counting())
        return std::nullopt;
    return Calibration::by_counter(apic, *counter);
}

std::optional<int64_t> measured_by_pm_timer(const LocalApic& apic, const Acpi& acpi) {
    return measured(apic, ReferenceCounter::pm_timer(acpi));
}

std::optional<int64_t> measured_by_hpet(const LocalApic& apic, const Acpi& acpi) {
    return measured(apic, ReferenceCounter::hpet(acpi));
}

std::optional<int64_t> measured_by_rtc(const LocalApic& apic, const Acpi& acpi) {
    return acpi.no_cmos_clock() || !CmosRtc::running() ? std::nullopt : Calibration::by_rtc(apic);
}

// A clock to measure the APIC's timer against. One that the machine lacks measures nothing.
struct Reference {
    std::string_view choice, name;
    std::optional<int64_t> (*measure)(const LocalApic&, const Acpi&);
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
std::optional<uint32_t> apic_calibrated(const LocalApic& apic, std::string_view choice) {
    apic.setup();
    const Acpi acpi;
    Serial::log(acpi.summary());
    for (const Reference& reference : REFERENCES) {
        const bool allowed = choice == "auto" || choice == reference.choice;
        const auto count = allowed ? reference.measure(apic, acpi) : std::nullopt;
        if (!count)
            continue;
        if (*count >= MIN_COUNT && *count <= MAX_COUNT) {
            Serial::log("timer: local APIC, {} counts a tick, measured by the {}", *count, reference.name);
            return count;
        }
        Serial::log("timer: local APIC not usable by {} ({} a tick)", reference.name, *count);
    }
    return std::nullopt;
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
    const auto count = apic ? apic_calibrated(*apic, choice) : std::nullopt;
    ticking_apic = count ? apic : std::nullopt;

    Pics::setup(ticking_apic ? Pics::PitLine::MASKED : Pics::PitLine::OPEN);
    if (ticking_apic)
        ticking_apic->start_periodic(*count);
    else
        start_pit();
    HW::hw_sti();
}

std::string_view source() {
    return ticking_apic ? "local APIC" : "PIT";
}

const std::optional<LocalApic>& local_apic() {
    return ticking_apic;
}

} // namespace SystemTimer
