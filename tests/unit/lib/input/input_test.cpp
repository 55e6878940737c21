/*
 * Raw bytes go in as a PS/2 keyboard and mouse would send them, and key events and pointer states
 * come out. The keyboard tests put scancodes into the fake machine or feed them directly, then
 * poll; modifiers and prefixes stay in the Keyboard between bytes. The mouse tests send packets
 * through receive, and setup talks to a fake controller that records what the mouse was told.
 * Position, buttons and half a packet live on in the Mouse, so the order of the calls within a
 * test matters.
 */
#include <gmock/gmock.h>

#include "lib/base/bytes.h"
#include "lib/input/keyboard.h"
#include "lib/input/mouse.h"
#include "tests/support/machine/fake_machine.h"

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

namespace {

// "ctrl+shift+name(text)" for each event.
std::string describe(const std::vector<KeyEvent>& events) {
    std::string text;
    for (const KeyEvent& event : events)
        text += fmt::format("{}{}{}{}({})", event.ctrl ? "ctrl+" : "", event.alt ? "alt+" : "",
                            event.shift ? "shift+" : "", event.name(), event.text());
    return text;
}

// A PS/2 controller whose mouse falls silent after a number of bytes.
class FakePs2 : public FakeDevice {
public:
    // Any port but the data port answers as the status, with bit 0 set while a byte waits. The
    // data port may be read only then, as front needs an element.
    uint32_t read(uint64_t offset, int) override {
        if (offset != 0)
            return !answers.empty();
        const uint8_t byte = answers.front();
        answers.pop_front();
        return byte;
    }

    // A data byte means what the last command made of it: after 0x60 it is the new configuration,
    // after 0xD4 it goes to the mouse, which acknowledges with 0xFA and, when asked by 0xF2, adds
    // its id.
    void write(uint64_t offset, int, uint32_t value) override {
        if (offset != 0) {
            command_ = value;
            if (value == 0x20)
                answers.push_back(configuration);
        } else if (command_ == 0x60) {
            configuration = value;
        } else if (command_ == 0xD4 && heard.size() < patience) {
            heard.push_back(value);
            answers.push_back(0xFA);
            if (value == 0xF2)
                answers.push_back(id);
        }
    }

    uint8_t id = 3, configuration = 0x65;
    // How many bytes the mouse answers before it falls silent; later ones are neither recorded nor
    // acknowledged.
    size_t patience = 100;
    ByteVector heard;
    std::deque<uint8_t> answers;

private:
    uint8_t command_ = 0;
};

struct MouseTest : testing::Test {
    // Not part of the fixture's construction, because one test needs a machine without a
    // controller. Five ports from 0x60 put the command and status port 0x64 at offset 4.
    void plug_in() {
        machine.attach_ports(0x60, 5, controller);
        machine.attach_ports(0x21, 1, interrupt_mask);
        interrupt_mask.bytes[0] = 0xF8;
        mouse.setup();
    }

    std::vector<PointerState> receive(std::deque<uint8_t> bytes) {
        machine.mouse = std::move(bytes);
        mouse.poll();
        return mouse.take_states();
    }

    FakeMachine machine;
    FakePs2 controller;
    FakeRam interrupt_mask{1};
    Mouse mouse{1280, 720};
};

} // namespace

TEST(Keyboard, DecodesScancodes) {
    // A release is the press with bit 7 set, 0x1E and 0x9E for "a", and makes no event. Caps Lock
    // turns only letters over, so with Shift it gives a small "a" but still "!" for 1.
    const std::pair<std::deque<uint8_t>, std::string_view> cases[] = {
        {{0x2A, 0x1E, 0x9E, 0x02, 0xAA, 0x1E}, "shift+a(A)shift+1(!)a(a)"},
        {{0x01, 0x0E, 0x0F, 0x1C, 0x39, 0x2B, 0x37}, "esc()backspace()tab(\t)enter(\n)space( )\\(\\)*(*)"},
        {{0x1D, 0x2E, 0x1C, 0x9D, 0xE0, 0x38, 0x0F, 0x20}, "ctrl+c()ctrl+enter(\n)alt+tab(\t)alt+d()"},
        {{0x3A, 0xBA, 0x1E, 0x1A, 0x36, 0x1E, 0x02, 0xB6, 0x3A, 0xBA, 0x1E}, "a(A)[([)shift+a(a)shift+1(!)a(a)"},
        // A Caps Lock held down long enough to repeat turns over once.
        {{0x3A, 0x3A, 0x1E, 0xBA, 0x30, 0x3A, 0xBA, 0x1E}, "a(A)b(B)a(a)"},
        {{0xE0, 0x48, 0xE0, 0xC8, 0xE0, 0x1C, 0xE0, 0x35, 0x35, 0xE0, 0x5C}, "up()enter(\n)/()/(/)super()"},
        {{0x3B, 0x44, 0x57, 0x58, 0xE0, 0x57}, "f1()f10()f11()f12()"},
        // Pause, Num Lock, the keypad's 7 and an acknowledgement.
        {{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5, 0x45, 0x47, 0xFA, 0x00, 0x1E}, "a(a)"},
        // The prefixed Shift codes around an editing key, without and with a real Shift.
        {{0xE0, 0x2A, 0xE0, 0x4B, 0xE0, 0xCB, 0xE0, 0xAA}, "left()"},
        {{0x2A, 0xE0, 0xAA, 0xE0, 0x4B, 0xE0, 0xCB, 0xE0, 0x2A, 0xAA, 0x1E}, "shift+left()a(a)"},
    };
    for (const auto& [bytes, expected] : cases) {
        // A new machine and keyboard for each case keep a held modifier or Caps Lock from reaching
        // the next.
        FakeMachine machine;
        machine.keyboard = bytes;
        EXPECT_EQ(describe(Keyboard().poll()), expected);
    }
}

TEST(Keyboard, TakesOneInterruptOutOfAllSourcesAndKeepsTheOrderOfTheRest) {
    FakeMachine machine;
    Keyboard keyboard;
    for (const uint8_t code : {0x2E, 0x9D, 0x15})
        keyboard.feed(code);
    // The machine's bytes are decoded before the fed ones: x, Ctrl down, c, Ctrl up, y. The Ctrl+C
    // is thus put together from both sources, and x and y remain.
    machine.keyboard = {0x2D, 0x1D};
    EXPECT_TRUE(keyboard.interrupt_pressed());
    EXPECT_FALSE(keyboard.interrupt_pressed());
    EXPECT_EQ(describe(keyboard.poll()), "x(x)y(y)");
    EXPECT_THAT(keyboard.poll(), IsEmpty());
}

TEST(KeyEvent, MadeUpPressesAndNamesMatchTheKeyboards) {
    Keyboard keyboard;
    for (const ByteVector& before : {ByteVector{0xAA}, ByteVector{0x2A}, ByteVector{0xAA, 0xE0}})
        for (uint8_t code = 1; code < 0x60; ++code) {
            // The one keyboard serves the whole loop, so Ctrl, Alt and Caps Lock would change the
            // codes after them.
            if (code == 0x1D || code == 0x37 || code == 0x38 || code == 0x3A)
                continue;
            for (const uint8_t byte : before)
                keyboard.feed(byte);
            keyboard.feed(code);
            for (const KeyEvent& event : keyboard.poll()) {
                EXPECT_EQ(key_named(event.name()), event.key);
                EXPECT_TRUE(event.character <= ' ' || KeyEvent::typing(event.character) == event) << event.text();
            }
        }
    EXPECT_EQ(key_named("A"), std::nullopt);
}

TEST_F(MouseTest, DecodesPacketsAcrossPollsAndSkipsStrayBytes) {
    // The pointer starts in the middle, at 640,360, and y counts upwards in a packet: 5 and 3 lead
    // to 645,357. 0x39 carries the left button and both sign bits, and its last byte arrives with
    // the next poll: -1 and -1 give 644,358.
    EXPECT_THAT(receive({0xFA, 0x00, 0x08, 0x05, 0x03, 0x39, 0xFF}), ElementsAre(PointerState{645, 357}));
    EXPECT_THAT(receive({0xFF, 0x08, 0, 0}), ElementsAre(PointerState{644, 358, Mouse::LEFT}, PointerState{644, 358}));
}

TEST_F(MouseTest, StaysOnTheScreen) {
    mouse.move_to(-10, 5000, 0xFF, 2, 2);
    // The first packet moves by 0xFB - 256 = -5 and stays at 0. The overshoot is not remembered,
    // so the next 3 lead to 3 and not to -2.
    EXPECT_THAT(receive({0x18, 0xFB, 0, 0x08, 3, 0}),
                ElementsAre(PointerState{0, 719, 7, 2}, PointerState{0, 719}, PointerState{3, 719}));
    EXPECT_EQ(mouse.take_wheel(), 2);
    EXPECT_EQ(mouse.take_wheel(), 0);
}

TEST_F(MouseTest, FindsTheWheel) {
    plug_in();
    // The sample rates 200, 100 and 80 in this order make a wheel mouse change its id to 3, which
    // 0xF2 then asks for.
    EXPECT_THAT(controller.heard, ElementsAreArray({0xF6, 0xF3, 200, 0xF3, 100, 0xF3, 80, 0xF2, 0xF4}));
    // 0x65 with bit 1 set, for the mouse's interrupt, and bit 5 cleared, which had its clock
    // disabled.
    EXPECT_EQ(controller.configuration, 0x47);
    EXPECT_EQ(interrupt_mask.bytes[0], 0xF8);
    // The low four bits are a signed number, 0x0F for -1 and 0x08 for -8; the high four are
    // ignored, so 0xF1 is 1.
    for (const auto& [byte, steps] : {std::pair<uint8_t, int>{0x0F, -1}, {0x01, 1}, {0x08, -8}, {0xF1, 1}}) {
        receive({0x08, 0, 0, byte});
        EXPECT_EQ(mouse.take_wheel(), steps);
    }
}

TEST_F(MouseTest, GivesUpOnASilentMouse) {
    controller.patience = 2;
    plug_in();
    EXPECT_TRUE(machine.logged("input: no PS/2 mouse"));
    EXPECT_EQ(interrupt_mask.bytes[0], 0xF8);
}

TEST_F(MouseTest, TouchesNothingWithoutAController) {
    mouse.setup();
    EXPECT_TRUE(machine.logged("input: no PS/2 controller"));
    EXPECT_THAT(machine.unclaimed_writes, IsEmpty());
}
