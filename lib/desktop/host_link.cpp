#include "lib/desktop/host_link.h"

#include "lib/base/utf8.h"
#include "lib/gfx/screen.h"
#include "lib/input/keyboard.h"
#include "lib/input/mouse.h"
#include "lib/platform/port.h"
#include "lib/ui/clipboard.h"

static_assert(HostLink::SIZE == Screen::MAILBOX_SIZE);

// A slot's eight bytes, numbered from the top of the head word to the bottom of the data word.
struct HostLink::Slot {
    // The counts of a text's pieces: the first one, a full one, and an address's last one.
    static constexpr int BEGIN = 0, MOST_BYTES = 6, FINISHED = 255;

    uint32_t head, data;

    uint8_t byte(int index) const { return static_cast<uint8_t>((index < 4 ? head : data) >> (24 - index % 4 * 8)); }
    Kind kind() const { return Kind{byte(0)}; }
    int count() const { return byte(1); }

    // Nothing for a count that no piece can have.
    std::string piece() const {
        std::string bytes;
        if (count() <= MOST_BYTES)
            for (int index = 0; index < count(); ++index)
                bytes += static_cast<char>(byte(2 + index));
        return bytes;
    }
};

HostLink::HostLink(Address mailbox, Size screen) : base_(mailbox) {
    write(Word::SIGNATURE, SIGNATURE);
    write(Word::SIGNATURE_COMPLEMENT, ~SIGNATURE);
    write(Word::WIDTH, screen.width);
    write(Word::HEIGHT, screen.height);
    set_stage(Stage::BOOTING);
    write(Word::WRITE_INDEX, 0);
    write(Word::READ_INDEX, 0);
}

uint32_t HostLink::read(Word word) const {
    return Port::peek32(base_ + ordinal(word));
}

void HostLink::write(Word word, uint32_t value) {
    Port::poke32(base_ + ordinal(word), value);
}

void HostLink::set_stage(Stage stage) {
    write(Word::STAGE, ordinal(stage));
}

void HostLink::poll(Keyboard& keyboard, Mouse& mouse) {
    tell_copied_text();
    const uint32_t end = read(Word::WRITE_INDEX);
    const uint32_t waiting = end - read(Word::READ_INDEX);
    if (waiting == 0)
        return;
    // A host that has overrun the ring has left only the newest slots in it.
    for (uint32_t index = end - std::min(waiting, SLOTS); index != end; ++index) {
        const Address slot = base_ + RING + index % SLOTS * SLOT_BYTES;
        deliver({Port::peek32(slot), Port::peek32(slot + 4)}, keyboard, mouse);
    }
    write(Word::READ_INDEX, end);
}

// The sequence goes last: a host that sees it change finds the text and its length in place.
void HostLink::tell_copied_text() {
    if (std::exchange(copies_told_, Clipboard::copies()) == Clipboard::copies())
        return;
    const std::string_view text = Utf8::fit_bytes(Clipboard::text(), COPIED_BYTES);
    for (size_t offset = 0; offset < text.size(); ++offset)
        HW::hw_poke8(base_ + COPIED_TEXT + offset, text[offset]);
    write(Word::COPIED_LENGTH, text.size());
    write(Word::COPIED_SEQUENCE, static_cast<uint32_t>(copies_told_));
}

void HostLink::deliver(const Slot& slot, Keyboard& keyboard, Mouse& mouse) {
    constexpr int WHEEL_AT_REST = 128;
    switch (slot.kind()) {
    case Kind::KEY: return keyboard.feed(slot.byte(3));
    case Kind::MOUSE:
        return mouse.move_to(slot.data >> 16, slot.data & 0xFFFF, slot.byte(1) & Mouse::ALL_BUTTONS,
                             slot.byte(2) - WHEEL_AT_REST, slot.byte(3));
    case Kind::CLIPBOARD: return receive_clipboard(slot);
    case Kind::ADDRESS: return receive_address(slot);
    }
}

void HostLink::receive_clipboard(const Slot& slot) {
    if (slot.count() == Slot::BEGIN)
        Clipboard::take_from_host({});
    else if (Clipboard::text().size() <= CLIPBOARD_BYTES)
        Clipboard::append_from_host(slot.piece());
}

void HostLink::receive_address(const Slot& slot) {
    if (slot.count() == Slot::BEGIN)
        incoming_address_.clear();
    else if (slot.count() == Slot::FINISHED)
        arrived_address_ = std::exchange(incoming_address_, {});
    else if (incoming_address_.size() <= ADDRESS_BYTES)
        incoming_address_ += slot.piece();
}
