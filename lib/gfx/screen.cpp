/*
 * Picks one of three places for the desktop's pixels and keeps the answer in one record that the
 * accessors read. Screen::open() takes the boot loader's framebuffer description, logs it and lets
 * choose() go through the candidates in order of preference. Each candidate that cannot be mapped
 * falls back to plain memory, so a Setup always comes out. Every path also tells Display the row
 * length and the channel order, which must match the origin handed out. Before open() has run, the
 * origin and the mailbox are 0.
 */
#include "lib/gfx/screen.h"

#include <array>

#include "lib/gfx/display.h"
#include "lib/platform/pci.h"
#include "lib/platform/serial.h"

namespace {

using Display::BYTES_PER_PIXEL;
using HW::BootFramebuffer;

// The virtual machines' cards, whose first memory region is their video memory. Another card's may be smaller than the
// screen or hold registers, so no other is ever written.
constexpr std::array<uint16_t, 3> BOCHS_VENDORS{0x1234, 0x80EE, 0x15AD};

struct Setup {
    Address origin = 0;
    Size size;
    Address mailbox = 0;
    std::string kind;
};

Setup chosen;

uint64_t frame_bytes(Size size) {
    return Rect::of(size).area() * BYTES_PER_PIXEL;
}

// A frame without gaps between its rows, and the mailbox right behind it.
Setup use_block(Address base, Size size, std::string kind) {
    // Rows follow each other directly, so the row length is just the width in bytes. The mailbox
    // address below relies on that.
    Display::layout(size.width * BYTES_PER_PIXEL, false);
    return {base, size, base + frame_bytes(size), std::move(kind)};
}

// Nothing outside the system reads this memory, so the heap serves when the DMA pool cannot.
Address unseen_memory(size_t bytes) {
    if (const auto address = HW::hw_dma(bytes))
        return *address;
    // The block is static so that its address outlives the call. Another call may move it, which
    // leaves only the latest address valid.
    static std::vector<uint8_t> block;
    block.assign(bytes, 0);
    return reinterpret_cast<Address>(block.data());
}

// One block holds both the frame and the mailbox, because use_block() places the second right
// behind the first.
Setup draw_unseen(Size size) {
    return use_block(unseen_memory(frame_bytes(size) + Screen::MAILBOX_SIZE), size, "none found, drawing into memory");
}

std::optional<PCI::Location> virtual_card() {
    const auto card = PCI::find_class(PCI::DISPLAY);
    return card && std::ranges::count(BOCHS_VENDORS, PCI::vendor_id(*card)) > 0 ? card : std::nullopt;
}

Setup use_card(PCI::Location card, Size size, std::string kind) {
    const Address base = PCI::memory_bar(card);
    // A base of 0 means that there is no region to map. The mapping must cover the mailbox as well
    // as the frame.
    if (base == 0 || !HW::hw_map_screen(base, frame_bytes(size) + Screen::MAILBOX_SIZE))
        return draw_unseen(size);
    // The mode changes only after the mapping has succeeded, since the fallback draws elsewhere.
    Display::mode(size.width, size.height);
    return use_block(base, size, std::move(kind));
}

std::string describe(const BootFramebuffer& frame) {
    if (frame.address == 0)
        return "framebuffer: none";
    return fmt::format("framebuffer: {}x{}, {} bits, pitch {}, at {:#x}, red/green/blue at bits {}/{}/{}", frame.width,
                       frame.height, frame.bits_per_pixel, frame.pitch, frame.address, frame.red.position,
                       frame.green.position, frame.blue.position);
}

// Green sits at bit 8 in both accepted orders; only red and blue trade places between bits 16 and
// 0.
bool has_order(const BootFramebuffer& frame, int red, int blue) {
    return frame.red.position == red && frame.green.position == 8 && frame.blue.position == blue;
}

bool has_swapped_order(const BootFramebuffer& frame) {
    return has_order(frame, 0, 16);
}

// Dividing the pitch avoids a product that could overflow, and the total is computed in 64 bits.
// The upper limit also lets use_firmware_framebuffer() cast the pitch, width and height to int.
bool has_sound_size(const BootFramebuffer& frame) {
    return frame.width > 0 && frame.height > 0 && frame.width <= frame.pitch / BYTES_PER_PIXEL &&
           uint64_t{frame.pitch} * frame.height <= GIB;
}

bool is_usable(const BootFramebuffer& frame) {
    return frame.address != 0 && frame.bits_per_pixel == 8 * BYTES_PER_PIXEL && has_sound_size(frame) &&
           (has_order(frame, 16, 0) || has_swapped_order(frame));
}

// Clears eight bytes at a time and then at most one group of four: 20 bytes take two wide writes
// and a narrow one.
void blacken(Address base, uint64_t bytes) {
    const Address end = base + bytes;
    for (; base + sizeof(uint64_t) <= end; base += sizeof(uint64_t))
        HW::hw_poke64(base, 0);
    if (base + sizeof(uint32_t) <= end)
        HW::hw_poke32(base, 0);
}

// The desktop sits in the middle of a larger framebuffer, with black around it.
Setup use_firmware_framebuffer(const BootFramebuffer& frame, Size wanted) {
    // Counts whole rows with their padding, so that the mapping and the blackening reach the
    // border too.
    const uint64_t bytes = uint64_t{frame.pitch} * frame.height;
    if (!HW::hw_map_screen(frame.address, bytes))
        return draw_unseen(wanted);
    Display::layout(static_cast<int>(frame.pitch), has_swapped_order(frame));
    blacken(frame.address, bytes);

    const Rect screen = Rect::at(0, 0, static_cast<int>(frame.width), static_cast<int>(frame.height));
    // On a 1920x1080 screen, a wanted 1024x768 starts at column 448 and row 156. On a smaller
    // screen the centred rectangle sticks out, and the intersection cuts it to what is visible.
    const Rect desktop = screen.centered(wanted).intersection(screen);
    // The origin steps by the firmware's pitch, not by the desktop's width. The mailbox gets
    // memory of its own, as the bytes behind the desktop's rows belong to the framebuffer.
    return {.origin = frame.address + desktop.top() * frame.pitch + desktop.left() * BYTES_PER_PIXEL,
            .size = desktop.size(),
            .mailbox = unseen_memory(Screen::MAILBOX_SIZE),
            .kind = fmt::format("firmware framebuffer, {}x{}, pitch {}, desktop {}x{}", frame.width, frame.height,
                                frame.pitch, desktop.width(), desktop.height())};
}

// A card with the Bochs interface comes first because it can be set to the wanted size. A card
// without it is tried only when the firmware's framebuffer is unusable.
Setup choose(const BootFramebuffer& frame, Size size) {
    const auto card = virtual_card();
    if (card && Display::find_bochs_interface(*card))
        return use_card(*card, size, fmt::format("Bochs display interface, {}x{}", size.width, size.height));
    if (is_usable(frame))
        return use_firmware_framebuffer(frame, size);
    return card ? use_card(*card, size, "a virtual display card without the Bochs interface") : draw_unseen(size);
}

} // namespace

const std::string& Screen::open(int width, int height) {
    const BootFramebuffer frame = HW::hw_boot_info();
    Serial::log("screen: the firmware's {}", describe(frame));
    chosen = choose(frame, {width, height});
    return chosen.kind;
}

Address Screen::origin() {
    return chosen.origin;
}

int Screen::width() {
    return chosen.size.width;
}

int Screen::height() {
    return chosen.size.height;
}

Size Screen::size() {
    return chosen.size;
}

Address Screen::mailbox() {
    return chosen.mailbox;
}

const std::string& Screen::kind() {
    return chosen.kind;
}
