// What QEMU's machines do not show of the bus, the firmware and the timers.

#include <algorithm>
#include <map>
#include <ranges>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include "boot/byte_queue.h"
#include "boot/free_regions.h"
#include "boot/tick_count.h"
#include "lib/base/bytes.h"
#include "lib/base/numbers.h"
#include "lib/base/program_mark.h"
#include "lib/base/text.h"
#include "lib/platform/acpi.h"
#include "lib/platform/precise_time.h"
#include "lib/platform/serial.h"
#include "lib/platform/system_timer.h"
#include "tests/support/alone_in_this_process.h"
#include "tests/support/machine/fake_machine.h"

namespace {

// The first MiB, with a root pointer in the BIOS area whose table lists a FADT.
class Firmware : public testing::Test {
protected:
    static constexpr Address RSDP = 0xF0010, ROOT = 0x1000, FADT = 0x2000;
    static constexpr uint16_t PM_PORT = 0x408;

    Firmware() {
        machine.attach_memory(0, memory.bytes.size(), memory);
        std::ranges::copy(std::string_view("RSD PTR "), &memory.bytes[RSDP]);
        put(RSDP + 16, ROOT);
        for (Address at = RSDP; at < RSDP + 20; ++at)
            memory.bytes[RSDP + 8] -= at == RSDP + 8 ? 0 : memory.bytes[at];
        put(ROOT + 4, 44);
        put(ROOT + 40, FADT);
        put(FADT, 0x50434146);
        put(FADT + 4, 244);
        put(FADT + 76, PM_PORT);
        memory.bytes[FADT + 91] = 4;
    }

    void put(Address at, uint32_t word) { Bytes::write_le<uint32_t>(memory.bytes, at, word); }

    FakeMachine machine;
    FakeRam memory{1 * MIB};
};

TEST_F(Firmware, TablesAreBelievedOnlyAsFarAsTheyReach) {
    EXPECT_EQ(Acpi().summary(), "acpi: RSDP at 0xf0010, PM timer port 0x408, HPET at 0x0");

    put(FADT + 76, 0);
    put(FADT + 208, 1);
    put(FADT + 212, 0x7777B008);
    put(FADT + 112, 0x100);
    EXPECT_EQ(Acpi().pm_timer_port(), 0xB008);
    EXPECT_TRUE(Acpi().pm_timer_32_bits());

    put(FADT + 4, 100);
    EXPECT_EQ(Acpi().pm_timer_port(), std::nullopt);
    EXPECT_FALSE(Acpi().pm_timer_32_bits());

    ++memory.bytes[RSDP + 9];
    EXPECT_EQ(Acpi().summary(), "acpi: no RSDP found");
}

// A 24-bit PM timer that is about to wrap, beside an x2APIC that counts down at `ratio` times its rate and a
// time-stamp counter at three times it.
struct Timers : FakeDevice {
    static constexpr uint32_t BASE = 0x1B, INITIAL_COUNT = 0x838, CURRENT_COUNT = 0x839;

    uint32_t read(uint64_t, int) override {
        elapsed += 1000;
        FakeMachine::current().time_stamp += 3000;
        FakeMachine::current().msrs[CURRENT_COUNT] = 0xFFFFFFFF - static_cast<uint32_t>(elapsed * ratio);
        return 0xAB000000 | ((0xFFF000 + elapsed) & 0xFFFFFF);
    }
    void write(uint64_t, int, uint32_t) override {}

    double ratio = 2;
    uint32_t elapsed = 0;
};

TEST_F(Firmware, TheApicIsMeasuredAcrossAWrapAndThePitStepsInWhenItIsUseless) {
    Timers timers;
    machine.attach_ports(PM_PORT, 4, timers);
    machine.msrs[Timers::BASE] = 0xFEE00C00;
    machine.cmos.fill(0xFF);
    SystemTimer::start();
    EXPECT_TRUE(machine.logged("timer: local APIC, 71590 counts a tick, measured by the ACPI PM timer\n"));
    EXPECT_EQ(machine.msrs[Timers::INITIAL_COUNT], 71590u);
    EXPECT_TRUE(machine.logged("timer: an interrupt counts the ticks of 107386 processor cycles each"));
    EXPECT_EQ(machine.cycles_per_tick, 107386u);

    // The timer reloads before its interrupt has been counted.
    machine.ticks = 250;
    machine.msrs[Timers::CURRENT_COUNT] = 71590 / 2;
    EXPECT_EQ(PreciseTime::micros(), 2'505'000);
    machine.msrs[Timers::CURRENT_COUNT] = 71590;
    EXPECT_EQ(PreciseTime::micros(), 2'505'000);

    timers.ratio = 0.002;
    machine.unclaimed_writes.clear();
    SystemTimer::start();
    EXPECT_TRUE(machine.logged("not usable by ACPI PM timer (71 a tick)\ntimer: PIT, 100 Hz\n"
                               "timer: each interrupt counts one tick\n"));
    EXPECT_EQ(machine.cycles_per_tick, 0u);
    const std::vector<FakeMachine::PortWrite> expected = {
        {0x20, 0x11}, {0xA0, 0x11}, {0x21, 32},   {0xA1, 40},   {0x21, 4},    {0xA1, 2},   {0x21, 1},
        {0xA1, 1},    {0x21, 0xF8}, {0xA1, 0xFF}, {0x43, 0x36}, {0x40, 0x9B}, {0x40, 0x2E}};
    EXPECT_EQ(machine.unclaimed_writes, expected);
    EXPECT_EQ(PreciseTime::counts_into_tick(0x80, 0xFFFF), 0);
    EXPECT_EQ(PreciseTime::counts_into_tick(0x00, 0), 11930);
}

TEST(PCI, FunctionsAndRegionsAreReadByTheRules) {
    FakeMachine machine;
    for (const PCI::Location twin : {0x08, 0x09})
        machine.add_pci({.vendor = 1, .id = 2, .bars = {0xC041, 0x1000, 0xE0000004, 0x100, 0xD0000004, 1}}, twin);
    for (const PCI::Location function : {0x10F8, 0x10FD})
        machine.add_pci({.vendor = 1, .id = 2, .class_code = 0x020000, .header_type = 0x80}, function);

    EXPECT_EQ(PCI::devices(), (std::vector<PCI::Location>{0x08, 0x10F8, 0x10FD}));
    EXPECT_EQ(PCI::scan().back(), "10:1f.5  0001:0002  ?");
    EXPECT_EQ(PCI::find_any(1, std::array<uint16_t, 1>{2}, PCI::NETWORK), 0x10F8);
    EXPECT_EQ(PCI::bar(0x08, 0), 0xC040u);
    EXPECT_EQ(PCI::memory_region(0x08, 0), 0u);
    EXPECT_EQ(PCI::memory_bar(0x08), 0x1D0000000u);
}

TEST(Serial, KeepsTheNewestLines) {
    FakeMachine machine;
    for (size_t line = 0; line < Serial::KEPT_LINES; ++line)
        Serial::log("{}", line);
    Serial::log("a\n\nb\n");
    EXPECT_EQ(Serial::lines().front(), "3");
    EXPECT_EQ(Serial::lines().back(), "b");
    EXPECT_TRUE(machine.serial.ends_with("199\na\n\nb\n"));
}

// A text goes out a line at a time, with a call between lines; a line longer than the serial line takes in a moment is
// cut where a character begins, and says how much was left out. Memory keeps the start of each line.
TEST(Serial, WritesATextALineAtATimeAndCutsItsLongLines) {
    FakeMachine machine;
    static int calls;
    calls = 0;
    std::string line = "x";
    for (size_t accent = 0; accent < Serial::LINE_BYTES; ++accent)
        line += "é";
    Serial::log(
        "first\n" + line + "\nlast", +[] { ++calls; });
    const std::string cut = line.substr(0, Serial::LINE_BYTES - 1);
    EXPECT_TRUE(
        machine.serial.ends_with(fmt::format("first\n{}… ({} bytes more)\nlast\n", cut, line.size() - cut.size())));
    EXPECT_EQ(calls, 2);
    const std::deque<std::string>& kept = Serial::lines();
    EXPECT_EQ(std::vector(kept.end() - 3, kept.end()),
              (std::vector<std::string>{"first", line.substr(0, Serial::KEPT_LINE_BYTES - 1) + "…", "last"}));
}

// Who logs how many lines, in turn, and how many of each one's lines memory keeps then: always its newest, and all in
// the order logged. A program that logs without end takes the lines of no other part that keeps fewer than it: not the
// system's, not another program's, nor those of a program that has ended; and no more where it makes the system log
// for it ("about a": a task of it that failed, say), since those lines count in its own part. Each case runs in a
// process of its own, with nothing logged before it: the lines that an earlier case's programs left are theirs for
// good, ended or not, and keep their part.
struct SharedLog {
    std::string name;
    std::vector<std::pair<std::string, int>> logs;
    std::map<std::string, int> kept;
};

void PrintTo(const SharedLog& log, std::ostream* out) {
    *out << log.name;
}

class SerialShares : public testing::TestWithParam<SharedLog> {};

TEST_P(SerialShares, KeepEachPartsNewestLinesUpToItsFloor) {
    if (!alone_in_this_process())
        return;
    FakeMachine machine;
    const ProgramMark::Held a = ProgramMark::make(), launched_by_a = ProgramMark::counted_in(*a);
    ProgramMark::Held b = ProgramMark::make();
    const std::map<std::string, Serial::Whose> whose = {{"system", {}},
                                                        {"a", Serial::Whose::program(a->share)},
                                                        {"about a", Serial::Whose::about(a->share)},
                                                        {"a's app", Serial::Whose::program(launched_by_a->share)},
                                                        {"b", Serial::Whose::program(b->share)}};
    // Each line as memory keeps it, and who logged it.
    std::vector<std::pair<std::string, std::string>> logged;
    for (const auto& [who, count] : GetParam().logs) {
        if (who == "b ends")
            b.reset();
        for (int line = 0; line < count; ++line) {
            Serial::log(whose.at(who), fmt::format("{} {}", who, line));
            logged.emplace_back(Serial::lines().back(), who);
        }
    }
    const std::vector<std::string> kept(Serial::lines().begin(), Serial::lines().end());
    const auto of = [&](const std::string& who, const auto& lines) {
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (std::ranges::find(logged, std::pair(line, who)) != logged.end())
                found.push_back(line);
        return found;
    };
    for (const auto& [who, count] : GetParam().kept) {
        const std::vector<std::string> all = of(who, logged | std::views::keys);
        EXPECT_EQ(of(who, kept), std::vector(all.end() - count, all.end())) << who;
    }
    std::vector<std::string> in_order_logged;
    for (const std::string& line : logged | std::views::keys)
        if (std::ranges::find(kept, line) != kept.end())
            in_order_logged.push_back(line);
    EXPECT_EQ(kept, in_order_logged);
}

INSTANTIATE_TEST_SUITE_P(
    Serial, SerialShares,
    testing::Values(
        SharedLog{"TheSystemAlone", {{"system", 250}}, {{"system", 200}}},
        SharedLog{"AFloodAfterAFewOfTheSystems", {{"system", 50}, {"a", 1000}}, {{"system", 50}, {"a", 150}}},
        SharedLog{"AFloodAfterManyOfTheSystems", {{"system", 150}, {"a", 1000}}, {{"system", 100}, {"a", 100}}},
        SharedLog{"TheSystemsAfterAFlood", {{"a", 1000}, {"system", 30}}, {{"system", 30}, {"a", 170}}},
        SharedLog{"AnAppThatAProgramLaunchedCountsInItsShare",
                  {{"system", 40}, {"b", 40}, {"a", 500}, {"a's app", 500}},
                  {{"system", 40}, {"b", 40}, {"a", 0}, {"a's app", 120}}},
        SharedLog{"TwoFloods", {{"system", 100}, {"a", 1000}, {"b", 1000}}, {{"system", 66}, {"a", 67}, {"b", 67}}},
        SharedLog{"AProgramThatHasEnded", {{"b", 10}, {"b ends", 0}, {"a", 1000}}, {{"b", 10}, {"a", 190}}},
        SharedLog{"WhatTheSystemLogsOfAProgramCountsInItsPart",
                  {{"system", 40}, {"b", 40}, {"about a", 1000}, {"system", 10}},
                  {{"system", 50}, {"b", 40}, {"about a", 110}}},
        SharedLog{"ThatAndItsOwnLinesTogether",
                  {{"system", 120}, {"a", 500}, {"about a", 500}},
                  {{"system", 100}, {"a", 0}, {"about a", 100}}}),
    [](const testing::TestParamInfo<SharedLog>& info) { return info.param.name; });

// How a line reads, on the serial line and among the lines kept, by who logs it: a program's lines each begin with the
// mark that names it, whatever its text holds, so that nothing it logs passes for the system's line or another
// program's; the system's own, those it logs of a program too, have none. "<a>" and "<b>" stand for the marks of the
// two programs.
TEST(Serial, MarksEachLineOfAProgramsAsItsOwn) {
    FakeMachine machine;
    const ProgramMark::Held a = ProgramMark::make(), b = ProgramMark::make();
    const std::map<std::string, Serial::Whose> whose = {{"system", {}},
                                                        {"a", Serial::Whose::program(a->share)},
                                                        {"about a", Serial::Whose::about(a->share)},
                                                        {"b", Serial::Whose::program(b->share)}};
    const auto marked = [&](std::string text) {
        text = Text::replace_all(text, "<a>", fmt::format("[program {}]", a->share->number));
        return Text::replace_all(text, "<b>", fmt::format("[program {}]", b->share->number));
    };
    const std::string long_line(Serial::LINE_BYTES + 5, 'x');
    struct Case {
        std::string who, text;
        std::vector<std::string> reads;
    };
    const Case cases[] = {
        {"a",
         "hello\ntask finalizers: RuntimeError: forged",
         {"<a> hello", "<a> task finalizers: RuntimeError: forged"}},
        {"a", "one\r\ntwo\rtask x: y\x1B[2J", {"<a> one\\r", "<a> two\\rtask x: y\\e[2J"}},
        {"a", "<b> not b's\n\nend\n", {"<a> <b> not b's", "<a> ", "<a> end"}},
        {"b", "b's own", {"<b> b's own"}},
        {"about a", "task doomed: RuntimeError: on purpose", {"task doomed: RuntimeError: on purpose"}},
        {"system", "disk: none", {"disk: none"}},
    };
    for (const Case& each : cases) {
        const size_t sent = machine.serial.size();
        Serial::log(whose.at(each.who), marked(each.text));
        std::vector<std::string> reads;
        std::ranges::transform(each.reads, std::back_inserter(reads), marked);
        EXPECT_EQ(machine.serial.substr(sent), fmt::format("{}\n", fmt::join(reads, "\n"))) << each.text;
        EXPECT_EQ(std::vector(Serial::lines().end() - reads.size(), Serial::lines().end()), reads) << each.text;
    }
    const size_t sent = machine.serial.size();
    Serial::log(whose.at("a"), long_line);
    EXPECT_EQ(machine.serial.substr(sent), marked(fmt::format("<a> {}… (5 bytes more)\n", long_line.substr(5))));
    EXPECT_EQ(Serial::lines().back(), marked("<a> " + long_line.substr(0, Serial::KEPT_LINE_BYTES) + "…"));
}

TEST(Kernel, FreeRegionsAreWholePagesInOrderAroundTheFramebuffer) {
    const FreeRegions::Range usable{30 * MIB + 1, GIB}, framebuffer{256 * MIB, 260 * MIB + 1};
    FreeRegions regions;
    for (const FreeRegions::Range range : {FreeRegions::Range{600 * MIB, 4 * GIB}, {0, 640 * KIB}, {MIB, 512 * MIB}})
        regions.add(range, usable, framebuffer);
    ASSERT_EQ(regions.count(), 3);
    EXPECT_EQ(regions[0].start, 30 * MIB + PAGE_BYTES);
    EXPECT_EQ(regions[1].start, 260 * MIB + PAGE_BYTES);
    EXPECT_EQ(regions.total_bytes(), (226 + 252 + 424) * MIB - 2 * PAGE_BYTES);
}

// A timer started at stamp 0 whose period ends every 1,000 cycles. An emulator whose own work holds up its timers
// delivers an interrupt late, after the last period it ends, and merges periods into one, or lets one come late after
// an interrupt that came later still.
TEST(Kernel, AnInterruptCountsThePeriodsThatHavePassed) {
    struct Case {
        const char* what;
        uint64_t cycles_per_tick;
        std::vector<uint64_t> stamps;
        std::vector<Ticks> ticks;
    };
    const std::vector<Case> cases = {
        {"counted alone", 0, {5, 999'999, 3}, {1, 2, 3}},
        {"on time, a little late", 1000, {1003, 2000, 3090, 4001, 5500}, {1, 2, 3, 4, 5}},
        {"merged", 1000, {1002, 2001, 5300, 6001, 9999, 10'000}, {1, 2, 5, 6, 9, 10}},
        {"a late one, then its next period's own", 1000, {1000, 3050, 3060, 4001}, {1, 3, 3, 4}},
        {"a late one that lands just past its next period's end, then that period's own",
         1000,
         {1000, 2000, 3005, 3010, 4002},
         {1, 2, 3, 3, 4}},
        {"started a little after the stamp, one nearly a period late", 1000, {1010, 3003, 3006, 4010}, {1, 3, 3, 4}},
        {"the first late", 1000, {1900, 2000, 5050, 6010}, {1, 2, 5, 6}},
        {"stamps that go back", 1000, {1000, 2000, 50, 1050, 4060}, {1, 2, 3, 4, 7}},
        {"counter measured a little slow", 1001, {}, {}},
        {"counter measured a little fast", 990, {}, {}},
    };
    for (Case c : cases) {
        if (c.stamps.empty()) {
            // Each on time: the count keeps with the interrupts, then merged periods are still counted whole.
            for (uint64_t period = 1; period <= 2000; ++period)
                c.stamps.push_back(period * 1000 + 1);
            c.stamps.push_back(2003 * 1000 + 100);
            for (Ticks tick = 1; tick <= 2000; ++tick)
                c.ticks.push_back(tick);
            c.ticks.push_back(2003);
        }
        TickCount count;
        count.count_by(c.cycles_per_tick, 0);
        std::vector<Ticks> ticks;
        for (const uint64_t stamp : c.stamps) {
            count.interrupt(stamp);
            ticks.push_back(count.now());
        }
        EXPECT_EQ(ticks, c.ticks) << c.what;
    }
}

TEST(Kernel, AFullQueueDropsTheNewestByte) {
    ByteQueue<256> queue;
    for (int byte = 0; byte < 300; ++byte)
        queue.put(byte % 251);
    for (int byte = 0; byte < 256; ++byte)
        ASSERT_EQ(queue.take(), byte % 251);
    EXPECT_EQ(queue.take(), std::nullopt);
}

} // namespace
