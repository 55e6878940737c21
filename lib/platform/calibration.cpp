/*
 * Measures the speed of the local APIC's timer against a clock of known rate, and with a reference
 * counter that of the time stamp too. Both ways start the timer, note its count at two moments and
 * scale the difference to one tick. The timer counts down, so the earlier count is the larger one.
 */
#include "lib/platform/calibration.h"

#include "lib/platform/cmos_rtc.h"

namespace Calibration {
namespace {

constexpr int CALIBRATION_DIVISOR = 10, PAIR_TRIES = 8, RTC_SECONDS = 4, RTC_PRECISION = 5000;

// A number of the APIC's counts, and by how many it may be off.
struct Estimate {
    int64_t count, doubt;
};

struct PairedReading {
    uint32_t counter;
    int64_t apic;
    int64_t cycles;
};

// A delay between the two counter reads makes it unclear when the APIC was read, so the try with
// the smallest gap is kept. The moment is put at its middle: reads of 100 and 106 give 103. The
// first try beats INT64_MAX, so the result is filled.
PairedReading paired_reading(const LocalApic& apic, const ReferenceCounter& counter) {
    PairedReading best{};
    int64_t best_gap = INT64_MAX;
    for (int i = 0; i < PAIR_TRIES; ++i) {
        const uint32_t before = counter.read();
        const uint32_t count = apic.current_count();
        const auto cycles = static_cast<int64_t>(HW::hw_time_stamp());
        if (const uint32_t gap = counter.since(before); gap < best_gap) {
            best_gap = gap;
            best = {counter.advanced(before, gap / 2), count, cycles};
        }
    }
    return best;
}

std::optional<Estimate> apic_count_at_next_second(const LocalApic& apic) {
    CmosRtc::wait_for_update();
    const uint8_t seconds = CmosRtc::raw(CmosRtc::SECONDS);
    // The change lies between the last read of the old second and the first read of the new one.
    int64_t before_old = apic.current_count(), before_poll = before_old;
    for (int reads = 0; reads < CmosRtc::SECOND_WAIT; ++reads) {
        // While the clock updates itself its seconds are not read, and the poll counts as no
        // change.
        const bool changed = !CmosRtc::updating() && CmosRtc::raw(CmosRtc::SECONDS) != seconds;
        const int64_t count = apic.current_count();
        // With counts of 1000, 900 and then 800 at the change, the estimate is 850 with a doubt of
        // 200.
        if (changed)
            return Estimate{(before_poll + count) / 2, before_old - count};
        before_old = before_poll;
        before_poll = count;
    }
    return std::nullopt;
}

} // namespace

std::optional<Rates> by_counter(const LocalApic& apic, const ReferenceCounter& counter) {
    apic.start_counting();
    const PairedReading start = paired_reading(apic, counter);
    if (!counter.reached(start.counter, counter.hz() / CALIBRATION_DIVISOR))
        return std::nullopt;
    const PairedReading end = paired_reading(apic, counter);
    const int64_t elapsed = counter.since_value(start.counter, end.counter);
    // Guards the division below.
    if (elapsed == 0)
        return std::nullopt;
    const auto per_tick = [&](int64_t amount) {
        // An amount of 50,000 over 100 counts at 1000 Hz, with 100 ticks a second, gives 5000 a
        // tick. The product is made in 128 bits because it can exceed 64.
        return static_cast<int64_t>(__int128{amount} * counter.hz() / (elapsed * TICKS_PER_SECOND));
    };
    return Rates{per_tick(start.apic - end.apic), per_tick(end.cycles - start.cycles)};
}

std::optional<int64_t> by_rtc(const LocalApic& apic) {
    apic.start_counting();
    std::optional<Estimate> start = apic_count_at_next_second(apic), best;
    for (int i = 0; start && i < RTC_SECONDS; ++i) {
        const auto finish = apic_count_at_next_second(apic);
        if (!finish)
            break;
        // Either end may be off, so the doubts add up.
        const Estimate second{start->count - finish->count, start->doubt + finish->doubt};
        if (!best || second.doubt < best->doubt)
            best = second;
        // Stops early once the doubt is at most one part in 5000, as 2000 in 10,000,000.
        if (best->doubt * RTC_PRECISION <= best->count)
            break;
        // The end of one second is the start of the next, so no second is lost between
        // measurements.
        start = finish;
    }
    // If a later second fails, the best one so far still counts.
    return best && best->count != 0 ? std::optional(best->count / TICKS_PER_SECOND) : std::nullopt;
}

} // namespace Calibration
