/*
 * Plays the host's side of a mailbox in shared memory, made of 32-bit words. The tests write
 * two-word entries into a ring and raise the write index; poll() then lets the link take them,
 * hand keys, pointer states and text on, and move the read index. Both indexes count on without
 * limit and are reduced to one of 256 slots only on access. The other way, the link publishes its
 * header, its stage and the guest's clipboard, with a length and a sequence number.
 */
#include <gtest/gtest.h>

#include "lib/base/text.h"
#include "lib/desktop/host_link.h"
#include "lib/input/keyboard.h"
#include "lib/input/mouse.h"
#include "lib/ui/clipboard.h"

namespace {

// Plays the web page, which knows the mailbox only as words at fixed offsets.
class Mailbox : public testing::Test {
protected:
    // In words, not bytes: the ring's 256 entries of two words fill 16 to 527, so the text starts
    // at 528 and has the remaining 4096 words, 16384 bytes.
    static constexpr int STAGE = 4, WRITE = 5, READ = 6, SEQUENCE = 7, LENGTH = 8, RING = 16, TEXT = 528;
    static constexpr uint32_t CLIPBOARD = 3, ADDRESS = 4;

    void send(uint32_t head, uint32_t data = 0) {
        const uint32_t slot = RING + words[WRITE]++ % 256 * 2;
        words[slot] = head;
        words[slot + 1] = data;
    }

    void send_text(uint32_t kind, std::string text) {
        // An entry with size 0 starts a new text and drops an unfinished one.
        send(kind << 24);
        for (size_t offset = 0; offset < text.size(); offset += 6) {
            const std::string piece = text.substr(offset, 6);
            uint64_t slot = kind << 8 | piece.size();
            // Packs kind, size and six bytes into 64 bits: the head holds the first two bytes, the
            // data word the other four. Unused places get 0xEE, so reading past the size would
            // show in the result.
            for (size_t index = 0; index < 6; ++index)
                slot = slot << 8 | (index < piece.size() ? static_cast<uint8_t>(piece[index]) : 0xEE);
            send(slot >> 32, static_cast<uint32_t>(slot));
            // Emptying the ring after each piece keeps a long text from overrunning its 256 slots.
            poll();
        }
    }

    void poll() { link.poll(keyboard, mouse); }
    std::string copied() const { return {reinterpret_cast<const char*>(&words[TEXT]), words[LENGTH]}; }

    std::vector<uint32_t> words = std::vector<uint32_t>(18496 / 4);
    // Takes the address of the words, so they must be declared before it and never reallocated.
    HostLink link{reinterpret_cast<Address>(words.data()), {1280, 720}};
    Keyboard keyboard;
    Mouse mouse{1280, 720};
};

TEST_F(Mailbox, PublishesItsHeaderAndStage) {
    EXPECT_EQ(std::vector(words.begin(), words.begin() + 7),
              (std::vector<uint32_t>{0x566C4D72, 0xA993B28D, 1280, 720, 1, 0, 0}));
    link.set_stage(HostLink::Stage::DESKTOP_UP);
    EXPECT_EQ(words[STAGE], 2u);
}

TEST_F(Mailbox, DeliversKeysAndPointerStatesAcrossTheWrapOfTheIndex) {
    // Two below the wrap, so the five entries sent here end at index 3.
    words[WRITE] = words[READ] = 0xFFFFFFFE;
    // Only the first and last are keys, Ctrl and W. Kinds 0 and 5 are skipped, and so are the set
    // bits in the middle of the last.
    for (const uint32_t head : {0x0100001D, 0x00000011, 0x05000011, 0x01FFFF11})
        send(head);
    // The x of 5000 is cut to 1279, the last column.
    send(0x02F97F02, 5000 << 16 | 300);
    poll();
    EXPECT_EQ(words[READ], 3u);
    EXPECT_EQ(keyboard.poll(), std::vector{KeyEvent::with_ctrl(Key::W)});
    EXPECT_EQ(mouse.take_states(), (std::vector{PointerState{1279, 300, Mouse::LEFT, 2}}));
    EXPECT_EQ(mouse.take_wheel(), -1);
}

TEST_F(Mailbox, AWildWriteIndexCostsOneRingAtMost) {
    for (int slot = 0; slot < 256; ++slot)
        send(0x0100001E);
    // The indexes are now billions apart, yet the poll reads the 256 slots once and catches up.
    words[WRITE] = 0xF0000000;
    poll();
    EXPECT_EQ(keyboard.poll().size(), 256u);
    EXPECT_EQ(words[READ], 0xF0000000);
}

TEST_F(Mailbox, TakesTheHostsClipboardInPiecesAndDoesNotSendItBack) {
    poll();
    const uint32_t sequence = words[SEQUENCE];
    // The first piece ends after one byte of "€", so the pieces must be joined as bytes.
    send_text(CLIPBOARD, "12345€\xFF");
    // A size of 7 is more than an entry can carry, so this piece must add nothing.
    send(CLIPBOARD << 24 | 7 << 16, 0x41414141);
    poll();
    EXPECT_EQ(Clipboard::text(), "12345€\xFF");
    EXPECT_EQ(words[SEQUENCE], sequence);

    // With the clipboard already past its limit, another piece must not make it grow.
    Clipboard::take_from_host(std::string(HostLink::CLIPBOARD_BYTES + 1, 'x'));
    send(CLIPBOARD << 24 | 6 << 16);
    poll();
    EXPECT_EQ(Clipboard::text().size(), HostLink::CLIPBOARD_BYTES + 1);
}

TEST_F(Mailbox, PublishesTheLastCopyCutBetweenCharacters) {
    poll();
    const uint32_t sequence = words[SEQUENCE];
    Clipboard::set_text("never seen");
    Clipboard::set_text(Text::repeat("€", 7000));
    poll();
    // 16384 bytes hold 5461 whole "€" of three bytes each; the byte left over stays unused.
    EXPECT_EQ(copied(), Text::repeat("€", 16384 / 3));
    Clipboard::set_text("");
    poll();
    EXPECT_EQ(copied(), "");
    // Each set_text() counts, even the one replaced before a poll could publish it: three calls,
    // two polls.
    EXPECT_EQ(words[SEQUENCE], sequence + 3);
}

TEST_F(Mailbox, AnAddressArrivesOnceWholeAndBounded) {
    const auto finish = [&] {
        // The size 255 marks the end; until it comes, take_address() has nothing to give.
        send(ADDRESS << 24 | 255 << 16);
        poll();
        return link.take_address().value_or("none");
    };
    send_text(ADDRESS, "given up");
    send_text(ADDRESS, "https://example.org/#app=Clock");
    EXPECT_EQ(link.take_address(), std::nullopt);
    EXPECT_EQ(finish(), "https://example.org/#app=Clock");
    EXPECT_EQ(link.take_address(), std::nullopt);
    send_text(ADDRESS, std::string(120'000, 'x'));
    // The text may pass the limit by one six-byte piece and no more.
    EXPECT_EQ(finish().size(), HostLink::ADDRESS_BYTES + 6);
}

} // namespace
