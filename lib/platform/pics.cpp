/*
 * Initializes both 8259s and sets which lines may interrupt; setup() comes first, as it closes the
 * slave's lines again.
 */
#include "lib/platform/pics.h"

#include "lib/platform/hw.h"

namespace Pics {
namespace {

constexpr uint16_t MASTER_COMMAND = 0x20, MASTER_DATA = 0x21, SLAVE_COMMAND = 0xA0, SLAVE_DATA = 0xA1;
constexpr uint8_t INITIALIZE = 0x11, MODE_8086 = 1;
constexpr uint8_t MASTER_VECTORS = 32, SLAVE_VECTORS = 40;
constexpr uint8_t PIT_LINE = 0, KEYBOARD_LINE = 1, CASCADE_LINE = 2, MOUSE_LINE = 12 - 8;

void write_both(uint8_t to_master, uint8_t to_slave) {
    HW::hw_outb(MASTER_DATA, to_master);
    HW::hw_outb(SLAVE_DATA, to_slave);
}

} // namespace

void setup(PitLine pit) {
    // Starts a fixed sequence: each chip takes the next three data bytes as vectors, wiring and
    // mode, in that order.
    HW::hw_outb(MASTER_COMMAND, INITIALIZE);
    HW::hw_outb(SLAVE_COMMAND, INITIALIZE);
    write_both(MASTER_VECTORS, SLAVE_VECTORS);
    // The master wants a bit mask, 4, and the slave the line's number, 2.
    write_both(1 << CASCADE_LINE, CASCADE_LINE);
    write_both(MODE_8086, MODE_8086);

    // A set mask bit closes a line, hence the inversion below: with the PIT masked, 6 becomes
    // 0xF9.
    const uint8_t open = 1 << KEYBOARD_LINE | 1 << CASCADE_LINE | (pit == PitLine::OPEN) << PIT_LINE;
    write_both(~open, 0xFF);
}

void open_mouse_line() {
    HW::hw_outb(SLAVE_DATA, 0xFF ^ 1 << MOUSE_LINE);
}

} // namespace Pics
