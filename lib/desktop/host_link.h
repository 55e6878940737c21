#pragma once

#include <optional>
#include <string>
#include <utility>

#include "lib/gfx/geometry.h"
#include "lib/platform/hw.h"

class Keyboard;
class Mouse;

// The mailbox shared with a web page that emulates the PC. The page writes keys, pointer states, its clipboard and its
// own address into a ring; the system publishes its size, its stage and what the user has copied.
class HostLink {
public:
    static constexpr uint32_t SIGNATURE = 'V' << 24 | 'l' << 16 | 'M' << 8 | 'r';
    // A slot is a head word, with the kind in its top byte, and a data word.
    static constexpr uint32_t RING = 64, SLOTS = 256, SLOT_BYTES = 8;
    static constexpr uint32_t COPIED_TEXT = RING + SLOTS * SLOT_BYTES, COPIED_BYTES = 16'384;
    static constexpr uint32_t SIZE = COPIED_TEXT + COPIED_BYTES;
    // Pieces are dropped once a text is longer than this, so an address that arrives longer has been cut.
    static constexpr size_t ADDRESS_BYTES = 98'304, CLIPBOARD_BYTES = 1 << 20;

    // The header's words, by their offsets.
    enum class Word : uint32_t {
        SIGNATURE = 0,
        SIGNATURE_COMPLEMENT = 4,
        WIDTH = 8,
        HEIGHT = 12,
        STAGE = 16,
        WRITE_INDEX = 20,
        READ_INDEX = 24,
        COPIED_SEQUENCE = 28,
        COPIED_LENGTH = 32,
    };
    enum class Stage : uint32_t { BOOTING = 1, DESKTOP_UP = 2 };
    enum class Kind : uint8_t { KEY = 1, MOUSE, CLIPBOARD, ADDRESS };

    HostLink(Address mailbox, Size screen);

    void set_stage(Stage stage);
    // Publishes new copies, and delivers the slots written since the last poll.
    void poll(Keyboard& keyboard, Mouse& mouse);
    // The page's address, once after each time that it has arrived whole.
    std::optional<std::string> take_address() { return std::exchange(arrived_address_, std::nullopt); }

private:
    struct Slot;

    uint32_t read(Word word) const;
    void write(Word word, uint32_t value);
    void tell_copied_text();
    void deliver(const Slot& slot, Keyboard& keyboard, Mouse& mouse);
    void receive_address(const Slot& slot);
    static void receive_clipboard(const Slot& slot);

    Address base_;
    int64_t copies_told_ = 0;
    std::string incoming_address_;
    std::optional<std::string> arrived_address_;
};
