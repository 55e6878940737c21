/*
 * Checks the clock against a fake machine: how raw chip registers become an hour, how an offset
 * shifts date and time, and how a reading stays whole when the hour turns midway. The clock's
 * settings are static, so the fixture resets them after each test.
 */
#include <gtest/gtest.h>

#include "lib/platform/clock.h"
#include "lib/platform/cmos_rtc.h"
#include "tests/support/machine/fake_machine.h"

namespace {

class ClockTest : public testing::Test {
protected:
    ~ClockTest() override {
        Clock::set_offset(0);
        Clock::set_twelve_hour(false);
        Clock::set_show_seconds(false);
    }

    FakeMachine machine;
};

TEST_F(ClockTest, HoursAreDecodedInEveryModeOfTheChip) {
    // Status 2 means 24-hour, 4 means binary instead of BCD, and the hour's top bit means PM: 0x91
    // is 11 PM, so 23. An impossible 0xFF gives 0.
    const struct {
        uint8_t status, raw;
        int hour;
    } cases[] = {{2, 0x23, 23}, {0, 0x12, 0}, {0, 0x92, 12}, {0, 0x91, 23}, {4, 0x8C, 12}, {6, 17, 17}, {6, 0xFF, 0}};
    for (const auto& [status, raw, hour] : cases) {
        machine.cmos[CmosRtc::STATUS_B] = status;
        machine.cmos[CmosRtc::HOURS] = raw;
        EXPECT_EQ(Clock::hour(), hour) << int{raw};
    }
}

TEST_F(ClockTest, TheOffsetMovesTheDateToo) {
    // Offsets are in minutes, and -800 is held to -720. With month 77 the time still shifts but
    // the date stays.
    const struct {
        Clock::Reading utc;
        int offset;
        const char* shown;
    } cases[] = {
        {{{2026, 1, 1}, 5, 0, 9}, -800, "2025-12-31 17:00:09 5:00:09 PM UTC-12:00"},
        {{{2024, 2, 28}, 23, 30, 0}, 840, "2024-02-29 13:30:00 1:30:00 PM UTC+14:00"},
        {{{2025, 2, 28}, 18, 30, 0}, 330, "2025-03-01 00:00:00 12:00:00 AM UTC+05:30"},
        {{{2000, 77, 0}, 0, 0, 0}, -570, "2000-77-00 14:30:00 2:30:00 PM UTC-09:30"},
    };
    Clock::set_twelve_hour(true);
    Clock::set_show_seconds(true);
    for (const auto& [utc, offset, shown] : cases) {
        machine.set_clock(utc);
        Clock::set_offset(offset);
        EXPECT_EQ(Clock::now() + " " + Clock::label() + " " + Clock::zone_name(), shown);
    }
}

// A chip whose hour turns after a given number of reads.
struct TurningChip : FakeDevice {
    uint32_t read(uint64_t, int) override {
        // The turn precedes the return, so this same read already sees the new time.
        if (--reads_left == 0)
            FakeMachine::current().set_clock({{2026, 5, 5}, 11, 0, 0});
        return FakeMachine::current().cmos[index];
    }
    void write(uint64_t, int, uint32_t value) override { index = value; }

    int reads_left = 0;
    uint32_t index = 0;
};

TEST_F(ClockTest, ARolloverNeverShowsATimeThatNeverWas) {
    TurningChip chip;
    machine.attach_ports(0x70, 2, chip);
    // Moves the turn along the sequence of reads; a mixed reading would show 10:00:00 or 11:59:59.
    for (int reads = 1; reads < 50; ++reads) {
        machine.set_clock({{2026, 5, 5}, 10, 59, 59});
        chip.reads_left = reads;
        const std::string shown = Clock::hms();
        EXPECT_TRUE(shown == "10:59:59" || shown == "11:00:00") << shown;
    }
}

} // namespace
