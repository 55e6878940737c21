#include "lib/gfx/display.h"

#include "lib/platform/port.h"
#include "lib/platform/registers.h"

namespace {

// The Bochs VBE interface: a register's number goes to one port, its value to the other.
constexpr uint16_t BOCHS_INDEX = 0x1CE, BOCHS_DATA = 0x1CF;
enum class BochsRegister : uint16_t { ID, WIDTH, HEIGHT, BITS_PER_PIXEL, ENABLE };
constexpr uint16_t BOCHS_ID = 0xB0C0, VERSION_BITS = 0x000F;
constexpr uint16_t DISPLAY_OFF = 0, DISPLAY_ON = 0x01, LINEAR_FRAMEBUFFER = 0x40;

// QEMU's card also has the registers in a memory region, one after the other. Its form without VGA has only those.
constexpr uint16_t QEMU_VENDOR = 0x1234, QEMU_DISPLAY = 0x1111;
constexpr int REGISTERS_BAR = 2, REGISTERS_BAR_SIZE = 0x1000, FIRST_REGISTER = 0x500;

std::optional<Registers> mapped_registers;
int screen_pitch = HW::hw_viewport_width() * Display::BYTES_PER_PIXEL;
bool red_is_lowest = false;

Register16 in_memory(BochsRegister index) {
    return {FIRST_REGISTER + 2u * ordinal(index)};
}

bool is_bochs_id(uint16_t id) {
    return (id & ~VERSION_BITS) == BOCHS_ID;
}

std::optional<Registers> find_mapped_registers(PCI::Location card) {
    if (PCI::vendor_id(card) != QEMU_VENDOR || PCI::device_id(card) != QEMU_DISPLAY)
        return std::nullopt;
    const auto registers = Registers::map(PCI::memory_region(card, REGISTERS_BAR), REGISTERS_BAR_SIZE);
    return registers && is_bochs_id(registers->get(in_memory(BochsRegister::ID))) ? registers : std::nullopt;
}

void put(BochsRegister index, int value) {
    if (mapped_registers)
        return mapped_registers->put(in_memory(index), value);
    Port::outw(BOCHS_INDEX, ordinal(index));
    Port::outw(BOCHS_DATA, value);
}

constexpr uint32_t with_red_lowest(Color pixel) {
    return Gfx::rgb(Gfx::blue_of(pixel), Gfx::green_of(pixel), Gfx::red_of(pixel), 0);
}

// One 32-bit store for each pixel, at rising addresses, which is what write-combining memory takes fastest.
void present_run(Address address, std::span<const Color> pixels) {
    auto* video = reinterpret_cast<volatile uint32_t*>(address);
    if (red_is_lowest) {
        for (const Color pixel : pixels)
            *video++ = with_red_lowest(pixel);
    } else {
#pragma GCC unroll 8
        for (const Color pixel : pixels)
            *video++ = pixel & Gfx::RGB_BITS;
    }
}

// Fills an area of the screen from an image whose top-left pixel lies at `origin` and which covers that area.
void present_area(const Canvas& image, Point origin, Address screen, Rect area) {
    if (area.empty())
        return;
    for (int y = area.top(); y < area.bottom(); ++y)
        present_run(screen + int64_t{y} * screen_pitch + area.left() * Display::BYTES_PER_PIXEL,
                    image.row(y - origin.y).subspan(area.left() - origin.x, area.width()));
}

} // namespace

bool Display::find_bochs_interface(PCI::Location card) {
    Port::outw(BOCHS_INDEX, ordinal(BochsRegister::ID));
    const bool at_ports = is_bochs_id(Port::inw(BOCHS_DATA));
    mapped_registers = at_ports ? std::nullopt : find_mapped_registers(card);
    return at_ports || mapped_registers;
}

void Display::mode(int width, int height) {
    put(BochsRegister::ENABLE, DISPLAY_OFF);
    put(BochsRegister::WIDTH, width);
    put(BochsRegister::HEIGHT, height);
    put(BochsRegister::BITS_PER_PIXEL, 8 * BYTES_PER_PIXEL);
    put(BochsRegister::ENABLE, DISPLAY_ON | LINEAR_FRAMEBUFFER);
}

void Display::layout(int pitch, bool swap_red_blue) {
    screen_pitch = pitch;
    red_is_lowest = swap_red_blue;
}

int Display::pitch() {
    return screen_pitch;
}

void Display::present(const Canvas& back, Address screen, Rect area) {
    present_area(back, {}, screen, area.intersection(back.bounds()));
}

void Display::present_at(const Canvas& image, Address screen, Size screen_size, Point place) {
    present_area(image, place, screen, image.bounds().moved(place).intersection(Rect::of(screen_size)));
}
