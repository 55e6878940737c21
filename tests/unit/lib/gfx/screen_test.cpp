/*
 * Screen::open picks the place where the desktop is drawn, and a fake machine with or without a
 * display card and a firmware framebuffer shows which one it takes. A card that answers as a Bochs
 * interface and has memory comes first, then a usable 32-bit framebuffer, then plain memory. The
 * tests read the answer that open returns, the register writes that the card recorded and the
 * framebuffer's pixels. Display::present is handed the origin that open settled, so open has to
 * come first.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "lib/gfx/display.h"
#include "lib/gfx/screen.h"
#include "tests/support/machine/fake_machine.h"
#include "tests/support/pictures/pictures.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr uint32_t CARD_MEMORY = 0xFD000000, UNTOUCHED = 0xDEADBEEF;
constexpr uint16_t BOCHS_VENDOR = 0x1234, OTHER_VENDOR = 0x1AF4;
constexpr std::string_view UNSEEN = "none found, drawing into memory";

// The index port and the data port of a display card.
class FakeBochsInterface : public FakeDevice {
public:
    // The id is told only once register 0 is selected; before any selection the empty index
    // compares unequal to 0 and the answer is 0.
    uint32_t read(uint64_t, int) override { return index == 0 ? id : 0; }
    // The index port must be written before the data port, as the recorded pair takes its register
    // from index.
    void write(uint64_t offset, int, uint32_t value) override {
        if (offset == 0)
            index = value;
        else
            writes.emplace_back(*index, value);
    }

    uint32_t id = 0xB0C5;
    // Empty until the index port is written, which lets a test prove that the ports were never
    // touched.
    std::optional<uint32_t> index;
    std::vector<std::pair<int, int>> writes;
};

class ScreenTest : public testing::Test {
protected:
    ScreenTest() { machine.attach_ports(0x1CE, 2, bochs); }

    void add_card(uint16_t vendor, uint32_t memory = CARD_MEMORY) {
        machine.add_pci({.vendor = vendor, .id = 0x1111, .class_code = 0x030000, .bars = {memory}});
    }

    // The pitch is in bytes and may exceed the visible width: 9x5 at pitch 44 gives 11 words a row
    // and 55 in all, so video covers the padding too. The memory comes from the machine's DMA
    // pool, which must still have room.
    void add_framebuffer(uint32_t width, uint32_t height, uint32_t pitch) {
        const Address address = machine.allocate_dma(pitch * height).value();
        video = {reinterpret_cast<uint32_t*>(address), pitch / 4 * height};
        std::ranges::fill(video, UNTOUCHED);
        machine.framebuffer = {address, pitch, width, height, 32, {16, 8}, {8, 8}, {0, 8}};
    }

    std::vector<uint32_t> shown() const { return {video.begin(), video.end()}; }

    FakeBochsInterface bochs;
    FakeMachine machine;
    std::span<uint32_t> video;
};

TEST_F(ScreenTest, ABochsCardWinsAndHoldsTheMailboxBehindItsFrame) {
    add_card(BOCHS_VENDOR);
    add_framebuffer(8, 4, 32);
    EXPECT_EQ(Screen::open(1280, 720), "Bochs display interface, 1280x720");
    // Register 4 is cleared before the size and depth are written and set last, because the
    // interface takes a new mode only while it is disabled.
    EXPECT_EQ(bochs.writes, (decltype(bochs.writes){{4, 0}, {1, 1280}, {2, 720}, {3, 32}, {4, 0x41}}));
    EXPECT_EQ(Screen::origin(), CARD_MEMORY);
    // The frame takes 1280 * 720 * 4 = 3,686,400 bytes, and the mailbox starts right behind it.
    EXPECT_EQ(Screen::mailbox(), CARD_MEMORY + 3'686'400);
    EXPECT_EQ(Display::pitch(), 5120);
    EXPECT_THAT(shown(), Each(UNTOUCHED));
    EXPECT_TRUE(machine.logged(fmt::format(
        "screen: the firmware's framebuffer: 8x4, 32 bits, pitch 32, at 0x{:x}, red/green/blue at bits 16/8/0",
        machine.framebuffer.address)));
}

TEST_F(ScreenTest, ACardWithoutTheInterfaceComesAfterTheFramebuffer) {
    bochs.id = 0xB0D0;
    add_card(BOCHS_VENDOR);
    EXPECT_EQ(Screen::open(1280, 720), "a virtual display card without the Bochs interface");
    EXPECT_TRUE(machine.logged("screen: the firmware's framebuffer: none"));
    add_framebuffer(8, 4, 32);
    EXPECT_EQ(Screen::open(1280, 720), "firmware framebuffer, 8x4, pitch 32, desktop 8x4");
}

TEST_F(ScreenTest, ACardWithoutMemoryDoesNotPutTheDesktopAtAddressZero) {
    add_card(BOCHS_VENDOR, 0);
    EXPECT_EQ(Screen::open(1280, 720), UNSEEN);
    EXPECT_NE(Screen::origin(), 0u);
    EXPECT_THAT(bochs.writes, IsEmpty());
}

TEST_F(ScreenTest, TheDesktopIsCentredOnABlackenedFramebuffer) {
    add_card(OTHER_VENDOR);
    add_framebuffer(9, 5, 44);
    std::swap(machine.framebuffer.red, machine.framebuffer.blue);
    EXPECT_EQ(Screen::open(4, 2), "firmware framebuffer, 9x5, pitch 44, desktop 4x2");
    EXPECT_FALSE(bochs.index) << "another vendor's ports are left alone";
    EXPECT_THAT(shown(), Each(0));
    Display::present(Canvas(4, 2, 0x80123456), Screen::origin(), Rect::at(3, 1, 5, 5));
    // The desktop starts at column (9 - 4) / 2 = 2 and row (5 - 2) / 2 = 1. The rectangle at 3,1
    // is cut to the one canvas pixel there, which lands in word 2 * 11 + 5 = 27 with red and blue
    // exchanged and no alpha.
    EXPECT_EQ(video[(1 + 1) * 11 + 2 + 3], 0x00563412u);
    EXPECT_EQ(std::ranges::count(video, 0), 54);
}

TEST_F(ScreenTest, AnUnusableFramebufferLeavesMemoryEvenWithoutADmaPool) {
    using Spoil = void (*)(FakeMachine&);
    // A pitch of 28 is less than 8 pixels of 4 bytes, and green at bit 5 overlaps blue. The
    // refused mappings come last because a new framebuffer undoes the other three but not that
    // one.
    for (const Spoil spoil : std::initializer_list<Spoil>{[](FakeMachine& m) { m.framebuffer.bits_per_pixel = 24; },
                                                          [](FakeMachine& m) { m.framebuffer.green.position = 5; },
                                                          [](FakeMachine& m) { m.framebuffer.pitch = 28; },
                                                          [](FakeMachine& m) { m.refuses_mappings = true; }}) {
        machine.dma_left = MIB;
        add_framebuffer(8, 4, 32);
        // The framebuffer itself came from the pool, so the pool is emptied only now, before open
        // has to find memory without it.
        machine.dma_left = 0;
        spoil(machine);
        EXPECT_EQ(Screen::open(20, 10), UNSEEN);
        EXPECT_EQ(Screen::size(), (Size{20, 10}));
        Display::present(Canvas(20, 10), Screen::origin(), Rect::of(Screen::size()));
        // Writing the mailbox's last byte shows that the memory reaches to its end.
        HW::hw_poke8(Screen::mailbox() + Screen::MAILBOX_SIZE - 1, 1);
        EXPECT_THAT(shown(), Each(UNTOUCHED));
    }
}

TEST_F(ScreenTest, ASmallImageIsCutToTheScreen) {
    add_framebuffer(3, 2, 12);
    Screen::open(3, 2);
    Canvas image(2, 2);
    std::ranges::copy(std::array{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}, image.px().begin());
    // At -1,-1 only the image's 4 is left, at the top left corner; at 2,0 its left column, 1 and
    // 3, fills the last column. The other three places lie just outside.
    for (const Point place : {Point{-1, -1}, {2, 0}, {3, 0}, {0, 2}, {-2, 0}})
        Display::present_at(image, Screen::origin(), Screen::size(), place);
    EXPECT_THAT(shown(), ElementsAre(4, 0, 1, 0, 0, 3));
}

} // namespace
