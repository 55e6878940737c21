/*
 * Runs the USB driver against a simulated machine whose xHCI controller holds fake devices. A test
 * plugs devices in, starts the driver and queues raw reports; polling carries them through the
 * controller into the keyboard and mouse, where the test reads text and pointer states. The serial
 * log, the requests a device heard and the context words written for it show how the driver got
 * there. Devices may be plugged in before or after the start, but reports reach the input side
 * only through polls. The last tests feed report decoding and descriptor parsing directly, without
 * a controller.
 */
#include <gmock/gmock.h>

#include "lib/base/text.h"
#include "lib/usb/usb.h"
#include "lib/usb/usb_keyboard.h"
#include "tests/support/machine/allocations.h"
#include "tests/support/usb/fake_xhci.h"

using testing::ElementsAre;
using testing::IsEmpty;
using testing::IsSupersetOf;

namespace {

using Fake = FakeUsbDevice;

// LEFT_SHIFT is a bit in a report's first byte, while KEY_A and KEY_B are usage numbers that stand
// in the key slots from the third byte on.
constexpr uint8_t LEFT_SHIFT = 2, KEY_A = 4, KEY_B = 5;
constexpr int SET_CONFIGURATION = 9, SET_IDLE = 0x0A, SET_PROTOCOL = 0x0B;

Fake::Handle keyboard_at(Fake::Speed speed = Fake::FULL) {
    return Fake::input(speed, {Fake::KEYBOARD});
}

// Kept apart from the fixture so that a test can build several rigs, one for each case of a loop.
struct UsbRig {
    // Polls until a dozen reports can have come through.
    void settle() {
        // Reports are delivered before the poll that is to read them. Tests rely on the dozen
        // rounds: eleven failing reports in a row must all come through in one call.
        for (int poll = 0; poll < 12; ++poll) {
            xhci.deliver_reports();
            usb.poll(keyboard, mouse);
        }
    }

    std::string typed() {
        settle();
        std::string text;
        for (const KeyEvent& event : keyboard.poll())
            text += event.text();
        return text;
    }

    std::string type_a_on(const Fake::Handle& device) {
        // The index is the endpoint number, which for these devices is the interface's position
        // plus one. The second report lets the key go again, so that nothing stays held and a
        // later call is a new press.
        device->reports[1] = {{0, 0, KEY_A}, {0, 0, 0}};
        return typed();
    }

    // The lines since the last call.
    std::vector<std::string> take_log() {
        // The exchange empties the machine's log, so a test that calls this before an action sees
        // just what the action wrote.
        return Text::split(Text::replace_all(std::exchange(machine.serial, ""), "\r", ""), "\n");
    }

    // The order matters: the controller is built on the machine, and members are destroyed in
    // reverse, so the driver goes before the hardware it drives.
    FakeMachine machine;
    FakeXhci xhci{machine};
    Keyboard keyboard;
    Mouse mouse{1280, 720};
    Usb usb;
};

struct UsbTest : testing::Test, UsbRig {};

TEST_F(UsbTest, TakesTheControllerFromTheFirmwareAndGivesItItsMemory) {
    // The start has to carry these values over, from 0xD4 to 0xD0 and from 0xDC to 0xD8.
    PCI::write(xhci.location, 0xD4, 0x3F);
    PCI::write(xhci.location, 0xDC, 0x0C);
    usb.start();
    EXPECT_THAT(take_log(), ElementsAre("usb: xHCI at 00:14.0, 4 ports, 64-byte contexts, 34 scratchpad pages"));
    // In the upper half 0x100 is bit 24, the operating system's claim, with the firmware's own bit
    // 16 clear: the handover is complete.
    EXPECT_EQ(xhci.word(FakeXhci::LEGACY) >> 16, 0x100u);
    EXPECT_EQ(xhci.word(FakeXhci::LEGACY + 4), 0xE0001FEEu);
    EXPECT_EQ(PCI::read(xhci.location, 0xD0), 0x3Fu);
    EXPECT_EQ(PCI::read(xhci.location, 0xD8), 0x0Cu);
    // Entry 0 of the device context array belongs to no device; it leads to the list of scratchpad
    // pages. The pages must follow each other without gaps, which the loop measures from the
    // first.
    const auto* pages = reinterpret_cast<const Address*>(xhci.device_contexts()[0]);
    for (int page = 1; page < FakeXhci::SCRATCHPAD_PAGES; ++page)
        EXPECT_EQ(pages[page], pages[0] + page * 4096);
}

TEST_F(UsbTest, DoesNotWaitForTheFirmwareForEver) {
    // The wait for the handover has to end by itself, and the controller must still come into use.
    xhci.firmware_lets_go = false;
    usb.start();
    EXPECT_TRUE(machine.logged("usb: the firmware kept the controller; taking it anyway"));
    EXPECT_TRUE(usb.present());
}

TEST(Usb, LeavesAnUnusableControllerAlone) {
    // Each fault is set before the driver starts and must end in a clean refusal. The DMA limit of
    // 20 pages, for example, is less than the 34 scratchpad pages alone.
    const std::function<void(FakeMachine&, FakeXhci&)> faults[] = {
        [](FakeMachine& machine, FakeXhci&) { machine.refuses_mappings = true; },
        [](FakeMachine& machine, FakeXhci&) { machine.dma_left = 20 * 4096; },
        [](FakeMachine&, FakeXhci& xhci) { xhci.word(0) = ~0u; },
        [](FakeMachine&, FakeXhci& xhci) { xhci.word(0x14) = 0xFFFC; },
        [](FakeMachine&, FakeXhci& xhci) { xhci.word(0x18) = 0x10000; },
        [](FakeMachine&, FakeXhci& xhci) { xhci.word(FakeXhci::OPERATIONAL + 8) = 2; },
        // With the capabilities out of reach the firmware stays, and it keeps the controller from halting.
        [](FakeMachine&, FakeXhci& xhci) { xhci.word(0x10) = 0x4000 << 16; },
    };
    // Every fault gets a new machine, controller and driver, so none can hide behind an earlier
    // one. On failure the pointer difference tells the fault's index.
    for (const auto& fault : faults) {
        FakeMachine machine;
        FakeXhci xhci(machine);
        fault(machine, xhci);
        Usb usb;
        usb.start();
        EXPECT_TRUE(machine.logged("usb: xHCI at 00:14.0 did not start")) << &fault - faults;
        EXPECT_FALSE(usb.present());
    }
}

TEST_F(UsbTest, DrivesBothHalvesOfACompositeDevice) {
    // The first interface is of no use to the driver, so the keyboard is interface 1 on endpoint 2
    // and the mouse interface 2 on endpoint 3.
    const auto device = Fake::input(Fake::FULL, {Fake::NONE, Fake::KEYBOARD, Fake::MOUSE});
    xhci.plug(2, device);
    usb.start();
    EXPECT_THAT(take_log(), ElementsAre(testing::_, "usb: port 2: keyboard", "usb: port 2: mouse"));
    // The order is part of the check. Each descriptor is read twice: first a short piece that
    // tells the packet size or the total length, then the whole. Protocol and idle requests follow
    // the configuration and name their interface in the fourth field; only the keyboard gets
    // SET_IDLE.
    EXPECT_THAT(device->heard,
                ElementsAre(Fake::Request{0x80, 6, 0x100, 0, 8}, Fake::Request{0x80, 6, 0x100, 0, 18},
                            Fake::Request{0x80, 6, 0x200, 0, 9}, Fake::Request{0x80, 6, 0x200, 0, 57},
                            Fake::Request{0, SET_CONFIGURATION, 7, 0, 0}, Fake::Request{0x21, SET_PROTOCOL, 0, 1, 0},
                            Fake::Request{0x21, SET_IDLE, 0, 1, 0}, Fake::Request{0x21, SET_PROTOCOL, 0, 2, 0}));
    // The top five bits hold the highest context index in use: the mouse's IN endpoint 3 has index
    // 3 * 2 + 1 = 7. The 1 at bit 20 stands for full speed.
    EXPECT_EQ(device->contexts[0][0], 7u << 27 | 1 << 20);
    // The packet size 8 is in the upper half; 0x26 is endpoint type 4, control, shifted by 3, plus
    // an error count of 3 shifted by 1.
    EXPECT_EQ(device->contexts[1][1], 0x00080026u);
    // Index 5 is IN endpoint 2. Interval 6 means 64 units of 125 microseconds, so 8 ms; 0x3E is
    // type 7, interrupt IN, with the same error count. The ring's address varies and is left open.
    EXPECT_THAT(device->contexts[5], ElementsAre(6 << 16, 0x0008003E, testing::_, 0, 0x00080008, 0, 0, 0));

    device->reports[2] = {{LEFT_SHIFT, 0, KEY_A}, {0, 0, KEY_B}, {0, 0, 0}};
    // From the middle of the screen, 640 and 360, the signed bytes 0xFF and 2 lead to 639 and 362.
    // The high bits of 0xF9 must not count as buttons. The wheel byte changes its sign on the way,
    // from 1 to -1.
    device->reports[3] = {{0xF9, 0xFF, 2}, {0, 0}, {0, 0, 0, 1}};
    EXPECT_EQ(typed(), "Ab");
    EXPECT_THAT(mouse.take_states(), ElementsAre(PointerState{639, 362, Mouse::LEFT}, PointerState{639, 362}));
    EXPECT_EQ(mouse.take_wheel(), -1);
    EXPECT_THAT(take_log(), ElementsAre("usb: port 2: first report from interface 1",
                                        "usb: port 2: first report from interface 2"));
}

TEST_F(UsbTest, ReachesSlowDevicesThroughTheTranslatorOfTheLastFastHub) {
    const auto fast_hub = Fake::hub(Fake::HIGH, 10), slow_hub = Fake::hub(Fake::FULL, 4);
    const auto full = keyboard_at(Fake::FULL), high = keyboard_at(Fake::HIGH), low = keyboard_at(Fake::LOW);
    xhci.plug(3, fast_hub);
    fast_hub->plug(1, high);
    fast_hub->plug(2, slow_hub);
    slow_hub->plug(4, low);
    usb.start();
    // This one arrives while the driver runs. Port 10 lies beyond the first byte of the hub's
    // change bitmap, where bit 0 is the hub itself and bit 10 is in the second byte.
    fast_hub->plug(10, full);
    settle();

    // The slot number is given out during set-up, so it can be read only now.
    const uint32_t translator = fast_hub->slot;
    EXPECT_EQ(fast_hub->contexts[0][0], 3u << 27 | 1 << 26 | 3 << 20);
    EXPECT_EQ(fast_hub->contexts[0][1], 10u << 24 | 3 << 16);
    EXPECT_EQ(fast_hub->contexts[0][2], 3u << 16);
    EXPECT_EQ(high->contexts[0][2], 0u);
    // Port and slot name the place where the fast part of the path ends. For the low-speed
    // keyboard below that is port 2 of the fast hub, where the slow hub hangs, and not port 4 of
    // the slow hub.
    EXPECT_EQ(full->contexts[0][2], 10 << 8 | translator);
    EXPECT_EQ(low->contexts[0][2], 2 << 8 | translator);
    // The route has four bits for each hub on the way, the nearest to the controller lowest: port
    // 2, then port 4, gives 0x42.
    EXPECT_EQ(low->contexts[0][0], 3u << 27 | 2 << 20 | 0x42);
    EXPECT_EQ(type_a_on(low), "a");

    take_log();
    // Pulling out a hub must also take away what hangs behind it. The two keyboards on ports 1 and
    // 10 stay.
    fast_hub->plug(2, nullptr);
    settle();
    EXPECT_THAT(take_log(), ElementsAre("usb: port 3 route 2: unplugged", "usb: port 3 route 42: unplugged"));
    EXPECT_EQ(usb.keyboard_count(), 2);
    xhci.plug(3, nullptr);
    settle();
    EXPECT_EQ(xhci.slots_in_use(), 0);
}

TEST_F(UsbTest, TellsOnceWhyADeviceIsNotUsed) {
    Fake::Handle chain = keyboard_at();
    // Each turn puts a new hub in front of the chain so far, so the keyboard ends up behind five
    // hubs. The first has no route, the second has 1, and the fifth 1111, where the driver stops.
    for (int level = 0; level < 5; ++level) {
        const auto hub = Fake::hub(Fake::FULL, 1);
        hub->plug(1, std::exchange(chain, hub));
    }
    xhci.plug(1, chain);
    // It sends nothing for a configuration, where the hubs' descriptors have just been.
    const auto mute = keyboard_at();
    mute->configuration.clear();
    xhci.plug(2, mute);
    xhci.plug(3, Fake::input(Fake::HIGH, {Fake::NONE}));
    xhci.plug(4, Fake::hub(Fake::SUPER, 4));
    usb.start();
    EXPECT_THAT(take_log(),
                IsSupersetOf({"usb: port 1 route 1111: hubs nested too deep", "usb: port 2: the device does not answer",
                              "usb: port 3: class 0, not used", "usb: port 4: USB 3 hub, its USB 2 half is used"}));
    // These are port change events without any change behind them. The controller has ports 1 to
    // 4, so 0, 5 and 255 also test the bounds; none may repeat a line or start a set-up.
    for (const uint32_t port : {0, 2, 3, 5, 255})
        xhci.post_event(port << 24, 1 << 24, 34 << 10);
    settle();
    EXPECT_THAT(take_log(), IsEmpty());
    // The four hubs that work need fewer slots than this: devices told as unused keep theirs while
    // they are plugged in.
    EXPECT_EQ(xhci.slots_in_use(), 7);
}

// Enough rounds to take the command ring, the event ring and the hub's rings around several times.
TEST_F(UsbTest, SurvivesReplugsBetweenPollsWithoutUsingUpMemory) {
    const auto hub = Fake::hub(Fake::FULL, 2);
    xhci.plug(1, hub);
    usb.start();
    size_t dma_left = 0;
    for (int round = 0; round < 300; ++round) {
        // New devices replace last round's with no poll in between, so the driver finds a port
        // occupied before and after and must still notice the change.
        const auto direct = keyboard_at(), behind_hub = keyboard_at(), broken = keyboard_at();
        broken->refused_request = SET_CONFIGURATION;
        xhci.plug(2, direct);
        xhci.plug(3, broken);
        hub->plug(2, behind_hub);
        settle();
        ASSERT_EQ(type_a_on(direct) + type_a_on(behind_hub), "aa") << round;
        // The baseline is taken after the first round, when the lasting allocations have been
        // made. The 299 rounds after it, each with a failed configuration, must give back all they
        // take.
        if (round == 0)
            dma_left = machine.dma_left;
    }
    EXPECT_TRUE(machine.logged("usb: port 3: the device could not be configured"));
    EXPECT_EQ(usb.keyboard_count(), 2);
    EXPECT_EQ(machine.dma_left, dma_left);
}

TEST_F(UsbTest, ReleasesWhatWasHeldOnAnUnpluggedDevice) {
    const auto device = Fake::input(Fake::LOW, {Fake::KEYBOARD, Fake::MOUSE});
    // Neither report is followed by a release: Alt, A and the left button stay down until the
    // device goes.
    device->reports[1] = {{0x04, 0, KEY_A}};
    device->reports[2] = {{Mouse::LEFT, 0, 0}};
    xhci.plug(1, device);
    usb.start();
    typed();
    ASSERT_TRUE(keyboard.alt_held() && mouse.buttons() && usb.mouse_count() == 1);
    xhci.plug(1, nullptr);
    // The time is longer than the delay before a key repeats, so an A that was still held would
    // show up as text.
    machine.advance(100);
    EXPECT_EQ(typed(), "");
    EXPECT_FALSE(keyboard.alt_held() || mouse.buttons() || usb.mouse_count());
}

TEST_F(UsbTest, AsksNothingMoreOfADeviceThatLetsARequestGoUnanswered) {
    const auto device = keyboard_at();
    device->slow_request = SET_PROTOCOL;
    device->refused_request = SET_IDLE;
    xhci.plug(1, device);
    // Declared first so that it outlives the controller and the device, which both work with it.
    UsbMemory memory;
    const auto controller = Xhci::start(xhci.location, memory);
    const auto subject = UsbDevice::set_up({controller.get(), 1}, *controller->ports().reset(1), memory);
    // A refusal stalls the endpoint but is still an answer: the next request has to get through,
    // and the device counts as reachable. Only the request left open below makes it silent, and
    // from then on control fails without sending anything.
    EXPECT_FALSE(subject->control({0x21, SET_IDLE}));
    EXPECT_TRUE(subject->control({0, SET_CONFIGURATION})) << "the stalled endpoint was not restarted";
    EXPECT_EQ(subject->reach(), UsbDevice::Reach::ANSWERS);
    EXPECT_FALSE(subject->control({0x21, SET_PROTOCOL}));
    const size_t heard = device->heard.size();
    EXPECT_FALSE(subject->control({0, SET_CONFIGURATION}));
    EXPECT_EQ(device->heard.size(), heard);
    EXPECT_EQ(subject->reach(), UsbDevice::Reach::SILENT);
}

// The requests of a hub with 8 ports and a keyboard on port 3: 4 to set it up, its descriptor, its configuration, 8
// to power the ports, then for each port its status and five clears, and for port 3 also a reset.
TEST(Usb, GivesUpAHubThatFallsSilentDuringItsSetUpAfterOneWaitAtMost) {
    enum class Then { ANSWERS, STAYS, IS_PULLED_OUT };
    // Plugs the hub in and answers the ticks that the poll which sets it up takes.
    const auto set_up = [](UsbRig& rig, const Fake::Handle& hub, Then then, int answered) {
        // The start comes before the plugging, so that the whole set-up falls into the one poll
        // that is timed.
        rig.usb.start();
        hub->plug(3, keyboard_at());
        if (then != Then::ANSWERS)
            hub->answers_left = answered;
        if (then == Then::IS_PULLED_OUT)
            hub->on_falling_silent = [&] { rig.xhci.plug(1, nullptr); };
        rig.xhci.plug(1, hub);
        rig.take_log();
        const Ticks before = rig.machine.ticks;
        rig.usb.poll(rig.keyboard, rig.mouse);
        return rig.machine.ticks - before;
    };
    UsbRig answering;
    const Ticks usual = set_up(answering, Fake::hub(Fake::HIGH, 8), Then::ANSWERS, 0);
    // The number is how many requests are answered before the silence. With 0 the first request
    // goes unanswered, with 4 the hub descriptor, with 5 the configuration, with 6 the first
    // port's power, with 14, 20 and 26 the status of ports 1, 2 and 3, and with 62 the last of all
    // 63.
    for (const Then then : {Then::STAYS, Then::IS_PULLED_OUT})
        for (const int answered : {0, 3, 4, 5, 6, 14, 20, 26, 28, 33, 40, 62}) {
            const std::string where = fmt::format("{} {}", answered, ordinal(then));
            UsbRig rig;
            const auto hub = Fake::hub(Fake::HIGH, 8);
            // Give or take the ticks in which the waits for a hub that answers end.
            EXPECT_LE(set_up(rig, hub, then, answered), usual + TICKS_PER_SECOND + 5) << where;
            // One more than were answered: the request that met the silence, and none after it.
            EXPECT_EQ(hub->heard.size(), answered + 1u) << where;
            EXPECT_THAT(rig.take_log(),
                        testing::Contains(then == Then::STAYS ? "usb: port 1: the device does not answer"
                                                              : "usb: port 1: unplugged"))
                << where;
            EXPECT_EQ(rig.xhci.slots_in_use(), 0) << where;
            EXPECT_EQ(rig.usb.keyboard_count(), 0) << where;

            // The controller must still serve another port after giving up the hub.
            const auto later = keyboard_at();
            rig.xhci.plug(2, later);
            EXPECT_EQ(rig.type_a_on(later), "a") << where;
        }
}

TEST_F(UsbTest, GoesOnWithTheOtherPortsOfAHubWhenADeviceBehindItFallsSilent) {
    const auto hub = Fake::hub(Fake::HIGH, 4), silent = keyboard_at(), other = keyboard_at();
    hub->plug(1, silent);
    hub->plug(2, other);
    // Two answers and then a third request left open; the hub itself goes on answering, so its
    // port 2 must still be set up.
    silent->answers_left = 2;
    xhci.plug(1, hub);
    usb.start();
    EXPECT_THAT(take_log(), IsSupersetOf({"usb: port 1 route 1: the device does not answer", "usb: port 1: hub",
                                          "usb: port 1 route 2: keyboard"}));
    EXPECT_EQ(silent->heard.size(), 3u);
    EXPECT_EQ(type_a_on(other), "a");
}

TEST_F(UsbTest, RestartsAFailingEndpointTenTimesInARow) {
    const auto device = keyboard_at();
    xhci.plug(1, device);
    usb.start();
    // An empty report makes the transfer fail. Ten failures are survived twice, since the good
    // reports between them start the count again. The eleventh gives the endpoint up for good, so
    // that case has to come last.
    for (const int failures : {10, 10, 11}) {
        device->reports[1].assign(failures, {});
        settle();
        EXPECT_EQ(type_a_on(device), failures == 10 ? "a" : "");
    }
}

TEST_F(UsbTest, AnIdlePollTouchesNoRegisterAndAllocatesNothing) {
    xhci.plug(1, Fake::input(Fake::FULL, {Fake::KEYBOARD, Fake::MOUSE}));
    usb.start();
    settle();
    // Counted after settling, so that set-up and first polls are left out.
    const int64_t allocations = allocation_count(), accesses = xhci.accesses;
    usb.poll(keyboard, mouse);
    EXPECT_EQ(allocation_count(), allocations);
    EXPECT_EQ(xhci.accesses, accesses);
}

TEST(UsbKeyboard, SendsTheChangesAsScancodes) {
    // State carries over from step to step. The ninth byte of the first report is beyond the key
    // slots and sends nothing. Six 1s mean too many keys, and a report of two bytes has no key
    // slot; both leave everything held. Usages 0x48 and 0x66 send nothing, and the still held 0x52
    // is not sent again, so the last step releases just right Ctrl and Print Screen.
    const std::pair<ByteVector, ByteVector> steps[] = {
        {{0x02, 0, KEY_A, 0, 0, 0, 0, 0, KEY_B}, {0x2A, 0x1E}},
        {{0x10, 0, 0x52, 0x46}, {0xAA, 0xE0, 0x1D, 0x9E, 0xE0, 0x48, 0xE0, 0x37}},
        {{0, 0, 1, 1, 1, 1, 1, 1}, {}},
        {{0, 0}, {}},
        {{0, 0, 0x48, 0x66, 0x52}, {0xE0, 0x9D, 0xE0, 0xB7}},
    };
    ByteVector sent;
    UsbKeyboard keyboard(sent);
    for (const auto& [report, scancodes] : steps) {
        keyboard.report(report);
        EXPECT_EQ(std::exchange(sent, {}), scancodes);
    }
}

TEST(UsbKeyboard, RepeatsTheNewestKeyUntilItGoesUpOrTheKeyboardFails) {
    FakeMachine machine;
    ByteVector sent;
    UsbKeyboard keyboard(sent);
    // Clearing first drops the codes of the report itself, so what comes back was sent by the tick
    // alone.
    const auto after = [&](Ticks ticks) {
        sent.clear();
        machine.advance(ticks);
        keyboard.tick();
        return sent;
    };
    // In the first round B goes up while A stays down, and A must not take over repeating. In the
    // second an empty report stands for a failed keyboard.
    for (const ByteVector& end : {ByteVector{0, 0, KEY_A}, ByteVector{}}) {
        keyboard.report(ByteVector{0, 0, KEY_A, KEY_B});
        EXPECT_THAT(after(49), IsEmpty());
        EXPECT_THAT(after(1), ElementsAre(0x30));
        EXPECT_THAT(after(2), IsEmpty());
        // However long the pause between ticks, one tick sends a single repeat.
        EXPECT_THAT(after(100), ElementsAre(0x30));
        keyboard.report(end);
        EXPECT_THAT(after(100), IsEmpty());
    }
}

TEST(UsbDescriptors, KeepsTheFirstUsableEndpointOfEachMainSetting) {
    const ByteVector head{9, 2, 0, 0, 1, 1, 0, 0, 0}, keyboard{9, 4, 0, 0, 1, 3, 1, 1, 0},
        alternate{9, 4, 0, 1, 1, 3, 1, 1, 0}, mouse{9, 4, 1, 0, 1, 3, 1, 2, 0};
    // The packet size field reads 0x1008, of which only the low bits, 8, are the size. Bit 7 of
    // the address marks an IN endpoint and kind 3 an interrupt one.
    const auto endpoint = [](uint8_t address, uint8_t kind = 3) { return ByteVector{7, 5, address, kind, 8, 0x10, 1}; };
    // In the first case 0x84 precedes any interface, 0x01 is an OUT endpoint, 0x85 is not an
    // interrupt one, and 0x83 comes after the match 0x82, whose index is 2 * 2 + 1 = 5. Later
    // cases cover an alternate setting, endpoint number 0, an address used twice, and descriptors
    // cut off or too short; a length of 1 must not trap the parser.
    const std::pair<std::vector<ByteVector>, std::string_view> cases[] = {
        {{endpoint(0x84), keyboard, {3, 0x21, 0}, endpoint(0x01), endpoint(0x85, 2), endpoint(0x82), endpoint(0x83)},
         "k5/8"},
        {{keyboard, alternate, endpoint(0x81), mouse, endpoint(0x8F)}, "m31/8"},
        {{keyboard, endpoint(0x80), endpoint(0x90)}, ""},
        {{keyboard, endpoint(0x81), mouse, endpoint(0x81)}, "k3/8"},
        {{keyboard, {7, 5, 0x81, 3, 8}}, ""},
        {{keyboard, {4, 5, 0x81, 3}, {3, 0x21, 0}}, ""},
        {{keyboard, {2, 4}, endpoint(0x81)}, ""},
        {{keyboard, {1}, endpoint(0x81)}, ""},
    };
    for (const auto& [descriptors, expected] : cases) {
        // The head states a total length of 0, so parsing has to go by the bytes that are there.
        ByteVector bytes = head;
        for (const ByteVector& descriptor : descriptors)
            bytes.insert(bytes.end(), descriptor.begin(), descriptor.end());
        const auto configuration = UsbDescriptors::configuration(bytes);
        std::string found;
        for (const auto& [number, kind, pipe] : configuration->interfaces)
            found += fmt::format("{}{}/{}", "?km"[ordinal(kind)], pipe.context_index(), pipe.packet_size);
        EXPECT_EQ(found, expected) << testing::PrintToString(descriptors);
    }
}

TEST(UsbDescriptors, ConvertsIntervals) {
    // The result is a power of two in units of 125 microseconds. At full speed 10 ms are 80 units,
    // rounded down to 64, so 6. High speed already gives an exponent, one too high: 4 becomes 3. A
    // 0 is lifted to the lowest value and 255 is held at 15.
    const std::tuple<UsbSpeed, int, int> cases[] = {
        {UsbSpeed::LOW, 0, 3},  {UsbSpeed::FULL, 10, 6}, {UsbSpeed::FULL, 16, 7},    {UsbSpeed::LOW, 255, 10},
        {UsbSpeed::HIGH, 0, 0}, {UsbSpeed::HIGH, 4, 3},  {UsbSpeed::SUPER, 255, 15},
    };
    for (const auto& [speed, interval, exponent] : cases)
        EXPECT_EQ((UsbEndpoint{1, 8, interval}.interval_exponent(speed)), exponent);
}

} // namespace
