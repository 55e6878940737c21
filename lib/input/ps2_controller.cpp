/*
 * Brings up the mouse by polling the controller's ports. Each write waits until the controller is
 * no longer busy, and each read waits until a byte is there. A wait that runs out makes the step
 * fail, and the steps after it are skipped. start_mouse() keeps the keyboard's interrupt masked
 * around the whole exchange and then restores the old mask.
 */
#include "lib/input/ps2_controller.h"

#include <algorithm>
#include <initializer_list>

#include "lib/platform/port.h"
#include "lib/platform/serial.h"

namespace {

using Ps2Controller::MouseKind;

constexpr uint16_t DATA = 0x60, STATUS = 0x64, COMMAND = 0x64, PIC_MASK = 0x21;
constexpr uint8_t KEYBOARD_IRQ = 1 << 1;
constexpr uint8_t ANSWER_WAITING = 1 << 0, BUSY = 1 << 1, EMPTY_BUS = 0xFF;
constexpr uint8_t READ_CONFIGURATION = 0x20, WRITE_CONFIGURATION = 0x60, ENABLE_MOUSE_PORT = 0xA8, TO_MOUSE = 0xD4;
constexpr uint8_t MOUSE_INTERRUPT = 1 << 1, MOUSE_CLOCK_OFF = 1 << 5;
constexpr uint8_t GET_ID = 0xF2, SET_SAMPLE_RATE = 0xF3, ENABLE_REPORTS = 0xF4, SET_DEFAULTS = 0xF6;
constexpr uint8_t WHEEL_MOUSE_ID = 3;
constexpr int WAIT_LOOKS = 200'000, LEFTOVERS = 64;
constexpr Ticks WAIT_TICKS = 10;

// The count of looks ends the wait even if the timer does not run.
bool status_reached(uint8_t bit, bool set) {
    const Ticks start = Port::ticks();
    for (int looks = 0; looks <= WAIT_LOOKS; ++looks) {
        // The time is taken before the status is read, so one more look follows the deadline and a
        // late but finished change still counts.
        const bool last_look = Port::ticks() - start > WAIT_TICKS;
        if (static_cast<bool>(Port::inb(STATUS) & bit) == set)
            return true;
        if (last_look)
            break;
    }
    return false;
}

bool sent(uint16_t port, uint8_t byte) {
    if (!status_reached(BUSY, false))
        return false;
    Port::outb(port, byte);
    return true;
}

std::optional<uint8_t> answer() {
    if (!status_reached(ANSWER_WAITING, true))
        return std::nullopt;
    return Port::inb(DATA);
}

// Every byte needs its own TO_MOUSE command, because the controller would otherwise send it to the
// keyboard. The first failure ends the sequence.
bool acknowledged(std::initializer_list<uint8_t> bytes) {
    return std::ranges::all_of(bytes,
                               [](uint8_t byte) { return sent(COMMAND, TO_MOUSE) && sent(DATA, byte) && answer(); });
}

bool enable_port() {
    if (!sent(COMMAND, ENABLE_MOUSE_PORT) || !sent(COMMAND, READ_CONFIGURATION))
        return false;
    const auto configuration = answer();
    // Only two bits change, so the keyboard's settings survive: 0x61 becomes 0x43.
    return configuration && sent(COMMAND, WRITE_CONFIGURATION) &&
           sent(DATA, (*configuration | MOUSE_INTERRUPT) & ~MOUSE_CLOCK_OFF);
}

// These three sample rates in a row are the knock on which a wheel mouse changes its id and lengthens its packets.
std::optional<MouseKind> identify_mouse() {
    if (!acknowledged({SET_DEFAULTS, SET_SAMPLE_RATE, 200, SET_SAMPLE_RATE, 100, SET_SAMPLE_RATE, 80, GET_ID}))
        return std::nullopt;
    // The acknowledgement of GET_ID has been read already, so this answer is the id. A missing one
    // compares unequal and means a plain mouse.
    return answer() == WHEEL_MOUSE_ID ? MouseKind::WITH_WHEEL : MouseKind::PLAIN;
}

void throw_away_leftovers() {
    // The limit ends the loop even if the status bit never clears.
    for (int count = 0; count < LEFTOVERS && (Port::inb(STATUS) & ANSWER_WAITING); ++count)
        Port::inb(DATA);
}

} // namespace

MouseKind Ps2Controller::start_mouse() {
    // Reading all ones means that nothing drives the bus, and leaving here avoids the waits.
    if (Port::inb(STATUS) == EMPTY_BUS) {
        Serial::log("input: no PS/2 controller");
        return MouseKind::PLAIN;
    }
    // The keyboard's handler would take the answers out of the data port.
    const uint8_t mask = Port::inb(PIC_MASK);
    Port::outb(PIC_MASK, mask | KEYBOARD_IRQ);
    const auto kind = enable_port() ? identify_mouse() : std::nullopt;
    // Reports are switched on last, as their bytes would mix with the answers awaited before.
    if (!kind || !acknowledged({ENABLE_REPORTS}))
        Serial::log("input: no PS/2 mouse");
    // Must come before the mask is restored, or the keyboard's handler could take leftover bytes
    // for keys.
    throw_away_leftovers();
    Port::outb(PIC_MASK, mask);
    return kind.value_or(MouseKind::PLAIN);
}
