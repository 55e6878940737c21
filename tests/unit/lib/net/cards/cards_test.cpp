/*
 * Runs the network card drivers against fakes that act on register writes and on DMA memory. A
 * test plugs in a fake, lets NetworkCard::find() pick a driver and bring the card up, and then
 * works from both ends: arrive() puts a frame into the ring the driver set up, for receive() to
 * hand out, and what transmit() queues must end up in the fake's wire. The rings exist only after
 * the bring-up, so that has to come before any frame, unless the fake holds frames back.
 */
#include <deque>

#include <gmock/gmock.h>

#include "lib/base/crc32.h"
#include "lib/net/cards/network_card.h"
#include "tests/support/machine/fake_machine.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr Address REGION = 0xFEB00000;
constexpr uint16_t PORTS = 0xC000;
constexpr MacAddress MAC{{0x52, 0x54, 0, 0x12, 0x34, 0x56}};

// Takes an address the driver gave the card for a pointer in this process. The fakes read ring
// addresses from a single 32-bit register, so that memory has to lie below 4 GiB.
template <typename Word>
Word& memory(Address address) {
    return *reinterpret_cast<Word*>(address);
}

ByteVector pattern(size_t size, int seed) {
    ByteVector bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i);
    return bytes;
}

// A card's registers and its DMA, written from the data sheets.
class FakeCard : public FakeRam {
public:
    FakeCard() : FakeRam(0x20000) {}

    uint32_t& word(uint32_t offset) { return reinterpret_cast<uint32_t&>(bytes.at(offset)); }

    // The value is stored before written() sees it, so a fake may alter what a later read finds,
    // such as a reset bit that clears itself. While stalled, what the driver queues stays in its
    // buffers until the test calls send_what_waits().
    void write(uint64_t offset, int size, uint32_t value) override {
        FakeRam::write(offset, size, value);
        written(offset, value);
        if (!stalled)
            send_what_waits();
    }

    virtual void arrive(const ByteVector& frame, bool damaged = false) = 0;
    virtual void send_what_waits() = 0;

    std::vector<ByteVector> wire;
    bool stalled = false;
    int resets = 0;

protected:
    virtual void written(uint32_t offset, uint32_t value) = 0;

    void put_on_wire(Address buffer, size_t length) {
        wire.emplace_back(&memory<uint8_t>(buffer), &memory<uint8_t>(buffer + length));
    }

    void realtek_command(uint32_t value) {
        resets += (value & 0x10) != 0;
        bytes[0x37] &= ~0x10;
        std::ranges::copy(MAC, bytes.begin());
    }
};

class FakeRtl8139 : public FakeCard {
public:
    // Bit 0 of the command register says that the ring is empty. The read pointer runs 16 behind
    // the true place, so its start value 0xFFF0 gives (0xFFF0 + 16) % 8192 = 0, where the first
    // frame goes.
    uint32_t read(uint64_t offset, int size) override {
        const bool empty = (FakeRam::read(0x38, 2) + 16) % 8192 == write_at_;
        return FakeRam::read(offset, size) | (offset == 0x37 && empty);
    }

    // Whole, however long, and past the ring's end, with its check sequence behind it: the length in the header keeps
    // only its low 16 bits. A card that holds frames back keeps them until its read pointer is written.
    void arrive(const ByteVector& frame, bool damaged) override {
        if (holds_frames)
            return held_.push_back(frame);
        const uint32_t sequence = Crc32::of(frame);
        std::ranges::copy(frame, &memory<uint8_t>(word(0x30) + write_at_ + 4));
        std::memcpy(&memory<uint8_t>(word(0x30) + write_at_ + 4 + frame.size()), &sequence, sizeof(sequence));
        put_header(damaged ? 0 : 1, static_cast<uint16_t>(frame.size() + 4));
    }

    // Places are rounded up to 4 bytes and wrap at 8192: a frame of 60 bytes has length 64 and
    // moves the place on by 68.
    void put_header(uint16_t status, uint16_t length) {
        memory<uint32_t>(word(0x30) + write_at_) = length << 16 | status;
        write_at_ = (write_at_ + 4 + length + 3) / 4 * 4 % 8192;
    }

    void send_what_waits() override {
        for (; !waiting_.empty(); waiting_.pop_front()) {
            put_on_wire(word(waiting_.front() + 0x10), word(waiting_.front()));
            word(waiting_.front()) |= 0x2000;
        }
    }

    bool holds_frames = false;

private:
    void written(uint32_t offset, uint32_t value) override {
        if (offset >= 0x10 && offset < 0x20)
            waiting_.push_back(offset);
        // The flag must fall before the loop starts: arrive() would otherwise put each frame back
        // at the end of the queue, and the loop would not end.
        if (offset == 0x38 && bytes[0x37] & 0x08)
            for (holds_frames = false; !held_.empty(); held_.pop_front())
                arrive(held_.front(), false);
        if (offset != 0x37)
            return;
        realtek_command(value);
        if (!(value & 0x08))
            write_at_ = 0;
        if (value & 0x10)
            FakeRam::write(0x38, 2, 0xFFF0);
    }

    uint32_t write_at_ = 0;
    std::deque<uint32_t> waiting_;
    std::deque<ByteVector> held_;
};

class FakeRtl8169 : public FakeCard {
public:
    void arrive(const ByteVector& frame, bool damaged) override {
        hand_back(frame, 0x30000000 | damaged << 21 | (frame.size() + 4));
    }

    // The descriptor must still be the card's, with the driver's 2048 bytes of room. The
    // end-of-ring mark is read before the flags replace it, and the flags have none, so the driver
    // has to set the mark again when it gives the descriptor back.
    void hand_back(const ByteVector& frame, uint32_t flags) {
        const Address descriptor = word(0xE4) + 16 * receive_at_;
        uint32_t& first = memory<uint32_t>(descriptor);
        ASSERT_EQ(first & ~END_OF_RING, OWNED | 2048);
        std::ranges::copy(frame, &memory<uint8_t>(memory<Address>(descriptor + 8)));
        receive_at_ = first & END_OF_RING ? 0 : receive_at_ + 1;
        first = flags;
    }

    // Sends only after the driver has written 0x40 to 0x38, and clears that when done, so a later
    // frame needs a new request.
    void send_what_waits() override {
        while (bytes[0x38] == 0x40 && memory<uint32_t>(word(0x20) + 16 * send_at_) & OWNED) {
            const Address descriptor = word(0x20) + 16 * send_at_;
            uint32_t& first = memory<uint32_t>(descriptor);
            EXPECT_EQ(first & 0x30000000, 0x30000000u);
            put_on_wire(memory<Address>(descriptor + 8), first & 0x3FFF);
            first &= ~OWNED;
            send_at_ = first & END_OF_RING ? 0 : send_at_ + 1;
        }
        bytes[0x38] = 0;
    }

private:
    static constexpr uint32_t OWNED = 1u << 31, END_OF_RING = 1 << 30;

    void written(uint32_t offset, uint32_t value) override {
        if (offset == 0x37)
            realtek_command(value);
        if (offset == 0x20 || offset == 0xE4) {
            EXPECT_EQ(bytes[0x50], 0xC0) << "the configuration is locked";
        }
    }

    int receive_at_ = 0, send_at_ = 0;
};

// It has its address only in its EEPROM.
class FakeE1000 : public FakeCard {
public:
    explicit FakeE1000(uint16_t id)
        : classic_(id == 0x100E),
          queues_(id == 0x1533),
          receive_(queues_ ? 0xC000 : 0x2800),
          transmit_(queues_ ? 0xE000 : 0x3800) {}

    void arrive(const ByteVector& frame, bool damaged) override { fill(frame, frame.size(), true, damaged); }

    // Head equal to tail means that the card owns no descriptor. The queue cards put length, error
    // and status in other places of the second word than the rest do, and wipe the first, so the
    // driver has to write the buffer's address again before it reuses the descriptor.
    void fill(const ByteVector& data, uint64_t length, bool last, bool damaged = false) {
        uint32_t& head = word(receive_ + 0x10);
        ASSERT_NE(head, word(receive_ + 0x18));
        const Address descriptor = word(receive_) + 16 * head;
        std::ranges::copy(data, &memory<uint8_t>(memory<Address>(descriptor)));
        const uint64_t status = last ? 3 : 1, error = damaged;
        memory<uint64_t>(descriptor + 8) =
            queues_ ? length << 32 | error << 31 | status : error << 40 | status << 32 | length;
        if (queues_)
            memory<uint64_t>(descriptor) = 0;
        head = (head + 1) % (word(receive_ + 8) / 16);
    }

    void send_what_waits() override {
        // The loop variable is the head register itself, so the driver can see each step. The
        // transmit ring is taken to have 8 descriptors, of which 7 can wait at once, since head
        // equal to tail means empty.
        for (uint32_t& head = word(transmit_ + 0x10); head != word(transmit_ + 0x18); head = (head + 1) % 8) {
            const Address descriptor = word(transmit_) + 16 * head;
            EXPECT_EQ(memory<uint8_t>(descriptor + 11), 0x0B);
            put_on_wire(memory<Address>(descriptor), memory<uint16_t>(descriptor + 8));
            memory<uint8_t>(descriptor + 12) = 1;
        }
    }

private:
    void written(uint32_t offset, uint32_t value) override {
        // The address lies in three words, low byte first: 0x5452 gives 0x52, 0x54. Cards differ
        // in where the word's number sits in the request and in which bit says that the answer is
        // there.
        constexpr uint32_t RESET = 1 << 26, EEPROM[] = {0x5452, 0x1200, 0x5634};
        if (offset == 0 && value & RESET) {
            ++resets;
            word(0) &= ~RESET;
        } else if (offset == 0x14) {
            word(0x14) = EEPROM[value >> (classic_ ? 8 : 2)] << 16 | (classic_ ? 0x10 : 0x02);
        }
    }

    bool classic_, queues_;
    uint32_t receive_, transmit_;
};

struct Bench : FakeMachine {
    template <typename Card, typename... Arguments>
    Card& plug(uint16_t vendor, uint16_t id, Arguments... arguments) {
        auto card = std::make_shared<Card>(arguments...);
        const Address region = REGION + 0x100000 * cards.size();
        const bool in_ports = id == 0x8139;
        // Bit 0 of the base address marks ports instead of memory. Memory regions lie 1 MiB apart,
        // by the number of cards so far, but the port range is fixed, so one bench has room for
        // one RTL8139.
        add_pci({vendor, id, 0x020000, {in_ports ? PORTS | 1u : static_cast<uint32_t>(region)}});
        in_ports ? attach_ports(PORTS, 256, *card) : attach_memory(region, 0x20000, *card);
        cards.push_back(card);
        return *card;
    }

    FakeCard& plug(uint16_t id) {
        if (id == 0x8139)
            return plug<FakeRtl8139>(0x10EC, id);
        if (id == 0x8168)
            return plug<FakeRtl8169>(0x10EC, id);
        return plug<FakeE1000>(0x8086, id, id);
    }

    std::vector<std::shared_ptr<FakeCard>> cards;
};

struct EveryCard : testing::TestWithParam<uint16_t>, Bench {
    FakeCard& fake = plug(GetParam());
};

INSTANTIATE_TEST_SUITE_P(, EveryCard, testing::Values(0x8139, 0x8168, 0x100E, 0x10D3, 0x15B8, 0x1533));

TEST_P(EveryCard, ReceivesRoundItsRingAndSkipsDamagedFrames) {
    const auto card = NetworkCard::find();
    EXPECT_EQ(card->mac(), MAC);
    // Two frames a round make 160, five times round a ring of 32 descriptors, in sizes from 1514
    // down to 171. A damaged frame uses up one receive() that returns nothing.
    for (int i = 0; i < 80; ++i) {
        const ByteVector frame = pattern(1514 - 17 * i, i);
        fake.arrive(pattern(60, 0), true);
        fake.arrive(frame);
        ASSERT_THAT(card->receive(), IsEmpty());
        ASSERT_EQ(card->receive(), frame);
        ASSERT_THAT(card->receive(), IsEmpty());
    }
}

// A frame that had to be dropped is no sign that none is left, or a stranger's stream of damaged frames would leave
// the network one frame a poll.
TEST_P(EveryCard, SaysItHasNoFrameOnlyWhenNoneHasArrived) {
    struct Shown : FrameTaker {
        void take(ByteView frame) override { frames.emplace_back(frame.begin(), frame.end()); }
        std::vector<ByteVector> frames;
    } shown;
    const auto card = NetworkCard::find();
    for (int i = 0; i < 3; ++i)
        fake.arrive(pattern(60, i), true);
    fake.arrive(pattern(60, 9));
    int arrivals = 0;
    while (card->receive(shown))
        ++arrivals;
    EXPECT_EQ(arrivals, 4);
    EXPECT_THAT(shown.frames, ElementsAre(pattern(60, 9)));
}

TEST_P(EveryCard, SendsRoundItsRingPaddedAndNeverTooLong) {
    const auto card = NetworkCard::find();
    std::vector<ByteVector> expected;
    // 27 frames go more than three times round a ring of 8. Those of 42 bytes are padded with
    // zeros to 60, and those of 1515 must leave no trace on the wire.
    for (int i = 0; i < 27; ++i) {
        expected.push_back(pattern(std::array{1514, 42, 61}[i % 3], i));
        card->transmit(expected.back());
        card->transmit(pattern(1515, i));
        expected.back().resize(std::max<size_t>(expected.back().size(), 60));
    }
    EXPECT_EQ(fake.wire, expected);
}

TEST_P(EveryCard, LosesNewFramesRatherThanOverwriteWaitingOnes) {
    const auto card = NetworkCard::find();
    fake.stalled = true;
    for (int i = 0; i < 20; ++i)
        card->transmit(pattern(60, i));
    fake.stalled = false;
    fake.send_what_waits();
    ASSERT_THAT(fake.wire, SizeIs(testing::Ge(4)));
    for (size_t i = 0; i < fake.wire.size(); ++i)
        EXPECT_EQ(fake.wire[i], pattern(60, i));
    card->transmit(pattern(60, 99));
    EXPECT_EQ(fake.wire.back(), pattern(60, 99));
}

// As many as it says arrive before it is polled, and all are taken in order. The RTL8139 holds back what has no room.
TEST_P(EveryCard, KeepsAsManyFramesBetweenTwoPollsAsItSays) {
    const auto card = NetworkCard::find();
    const size_t kept = card->frames_kept().value_or(0);
    EXPECT_EQ(kept > 0, GetParam() != 0x8139);
    for (size_t i = 0; i < kept; ++i)
        fake.arrive(pattern(1514, i));
    for (size_t i = 0; i < kept; ++i)
        ASSERT_EQ(card->receive(), pattern(1514, i)) << i;
    EXPECT_THAT(card->receive(), IsEmpty());
}

TEST_P(EveryCard, IsAbsentWithoutMemory) {
    dma_left = 4096;
    EXPECT_FALSE(NetworkCard::find()->present());
}

struct Cards : testing::Test, Bench {};

TEST_F(Cards, AreTriedInOrderAndDeadOnesPassedOver) {
    const auto none = NetworkCard::find();
    EXPECT_FALSE(none->present());
    EXPECT_EQ(none->name(), "RTL8111/8168 (untested)");
    EXPECT_THAT(none->receive(), IsEmpty());
    none->transmit(pattern(60, 0));
    FakeCard& realtek = plug(0x8168);
    FakeCard& intel = plug(0x10D3);
    EXPECT_EQ(NetworkCard::find()->name(), "Intel 82574L");
    // All ones in this register make the driver count the card as dead, so the search goes on to
    // the Realtek.
    intel.word(0x08) = 0xFFFFFFFF;
    // The absent card has the same name: this one has its address and takes frames.
    const auto beside_the_dead = NetworkCard::find();
    EXPECT_EQ(beside_the_dead->name(), "RTL8111/8168 (untested)");
    ASSERT_TRUE(beside_the_dead->present());
    EXPECT_EQ(beside_the_dead->mac(), MAC);
    realtek.arrive(pattern(60, 1));
    EXPECT_EQ(beside_the_dead->receive(), pattern(60, 1));
    // Cards in mapped memory drop out here, while the RTL8139 is reached through ports and is
    // still found.
    refuses_mappings = true;
    EXPECT_FALSE(NetworkCard::find()->present());
    plug(0x8139);
    EXPECT_EQ(NetworkCard::find()->name(), "RTL8139");
}

TEST(DescriptorRings, GiveTheCardThirtyTwoReceiveDescriptors) {
    for (const uint16_t id : {0x100E, 0x10D3, 0x15B8, 0x1533}) {
        Bench bench;
        FakeCard& fake = bench.plug(id);
        NetworkCard::find();
        const uint32_t queue = id == 0x1533 ? 0xC000 : 0x2800;
        // 32 descriptors of 16 bytes make 512. The tail stands at 31, one short of a full round,
        // because head equal to tail would leave the card none.
        EXPECT_THAT(std::vector({fake.word(queue + 0x08), fake.word(queue + 0x10), fake.word(queue + 0x18)}),
                    ElementsAre(512, 0, 31));
    }
    Bench bench;
    FakeCard& realtek = bench.plug(0x8168);
    NetworkCard::find();
    const Address ring = realtek.word(0xE4);
    // 0x80000800 is a descriptor the card owns, with 2048 bytes of room; only the last also has
    // the end-of-ring bit 30, which sends the card back to the first.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(memory<uint32_t>(ring + 16 * i), i == 31 ? 0xC0000800 : 0x80000800) << i;
}

TEST(E1000, BringsEachFamilyUpItsOwnWay) {
    // Resets, the driver-loaded bit, the PHY's command, the buffer size, and whether each queue is enabled.
    const auto traces_of = [](uint16_t id) {
        Bench bench;
        FakeCard& fake = bench.plug(id);
        NetworkCard::find();
        EXPECT_EQ(fake.word(0x0000), 0x40u);
        EXPECT_EQ(fake.word(0x0100), 0x04008002u);
        EXPECT_EQ(fake.word(0x0400), 0x0004010Au);
        EXPECT_EQ(fake.word(0x5404), 0x80005634u);
        return std::vector<uint32_t>{uint32_t(fake.resets), fake.word(0x18) >> 28,   fake.word(0x20),
                                     fake.word(0xC00C),     fake.word(0xC028) >> 25, fake.word(0xE028) >> 25};
    };
    EXPECT_THAT(traces_of(0x100E), ElementsAre(1, 0, 0, 0, 0, 0));
    EXPECT_THAT(traces_of(0x10D3), ElementsAre(1, 1, 0, 0, 0, 0));
    EXPECT_THAT(traces_of(0x15B8), ElementsAre(0, 1, 0, 0, 0, 0));
    EXPECT_THAT(traces_of(0x1533), ElementsAre(1, 1, 0x04201340, 0x02000002, 1, 1));
}

TEST_F(Cards, E1000DropsEveryPieceOfALongFrameAndImpossibleLengths) {
    auto& fake = plug<FakeE1000>(0x8086, 0x100E, 0x100E);
    const auto card = NetworkCard::find();
    // The second piece ends a frame and would pass for one of 100 bytes, so the driver has to
    // remember the piece before it. 2049 is one more than the 2048 of a full piece.
    fake.fill(pattern(2048, 0), 2048, false);
    fake.fill(pattern(100, 0), 100, true);
    fake.fill({}, 2049, true);
    fake.arrive(pattern(60, 1), false);
    for (int i = 0; i < 3; ++i)
        EXPECT_THAT(card->receive(), IsEmpty());
    EXPECT_EQ(card->receive(), pattern(60, 1));
}

TEST_F(Cards, Rtl8169DropsPiecesAndImpossibleLengths) {
    auto& fake = plug<FakeRtl8169>(0x10EC, 0x8169);
    const auto card = NetworkCard::find();
    EXPECT_EQ(fake.bytes[0x37], 0x0C);
    EXPECT_EQ(fake.word(0x44), 0xC70Eu);
    // The first two carry only one of the two marks of a whole frame. The lengths of the rest
    // include the check sequence: 3 is less than its 4 bytes, 0x5EF is 1519 and so a frame of
    // 1515, one byte too long, and 0x3FFF is the most that 14 bits hold.
    for (const uint32_t flags : {0x20000040, 0x10000040, 0x30000003, 0x300005EF, 0x30003FFF}) {
        fake.hand_back({}, flags);
        EXPECT_THAT(card->receive(), IsEmpty());
    }
    fake.arrive(pattern(60, 1), false);
    EXPECT_EQ(card->receive(), pattern(60, 1));
}

struct Rtl8139LongFrames : testing::TestWithParam<size_t>, Bench {};

// The last but one looks like a frame of 60 bytes by the header's length.
INSTANTIATE_TEST_SUITE_P(, Rtl8139LongFrames, testing::Values(1515, 65531, 65532, 65536 + 60, 68 * 1024));

// At the last place in the ring, where most of the frame lands behind it.
TEST_P(Rtl8139LongFrames, AreDroppedAndWrittenOnlyOverTheRing) {
    auto& fake = plug<FakeRtl8139>(0x10EC, 0x8139);
    const auto card = NetworkCard::find();
    const auto behind = DmaBuffer::allocate(128 * 1024);
    std::ranges::fill(behind->bytes(), 0xA5);
    // A frame still waits to be sent while the long one lands, to show at the end that its buffer
    // was not written over.
    fake.stalled = true;
    card->transmit(pattern(60, 7));
    // Each of the five takes 4 + 1518 bytes, rounded up to 1524, and the last one 568, so the next
    // header goes to 5 * 1524 + 568 = 8188, the last 4 bytes of the ring.
    for (const size_t size : {1514, 1514, 1514, 1514, 1514, 560}) {
        fake.arrive(pattern(size, 1), false);
        ASSERT_THAT(card->receive(), SizeIs(size));
    }
    fake.arrive(pattern(GetParam(), 2), false);
    EXPECT_THAT(card->receive(), IsEmpty());
    fake.arrive(pattern(60, 3), false);
    EXPECT_EQ(card->receive(), pattern(60, 3));
    EXPECT_TRUE(std::ranges::all_of(behind->bytes(), [](uint8_t byte) { return byte == 0xA5; }));
    fake.stalled = false;
    fake.send_what_waits();
    EXPECT_THAT(fake.wire, ElementsAre(pattern(60, 7)));
}

// As a card does that was reset while frames arrived.
TEST_F(Cards, Rtl8139TakesFramesFromACardThatHeldThemBack) {
    auto& fake = plug<FakeRtl8139>(0x10EC, 0x8139);
    fake.holds_frames = true;
    fake.arrive(pattern(60, 1), false);
    const auto card = NetworkCard::find();
    EXPECT_EQ(card->receive(), pattern(60, 1));
    EXPECT_EQ(fake.word(0x3C) >> 16, 0xFFFFu);
}

TEST_F(Cards, Rtl8139RestartsItsReceiverAfterAnImpossibleHeader) {
    auto& fake = plug<FakeRtl8139>(0x10EC, 0x8139);
    const auto card = NetworkCard::find();
    // A length of 3 is shorter than the check sequence. After each bad header the next frame lands
    // at the start of the ring only if the driver has switched the receiver off, which sets the
    // fake's place to 0.
    for (const uint16_t length : {3, 1600, 0xFFF0}) {
        fake.put_header(1, length);
        EXPECT_THAT(card->receive(), IsEmpty());
        fake.arrive(pattern(60, length), false);
        EXPECT_EQ(card->receive(), pattern(60, length));
    }
}

} // namespace
