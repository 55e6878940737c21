/*
 * Drives the sound cards from outside and checks them by their own answers, by the registers and
 * commands that reach the fakes, and by the log. SoundCard::choose() finds its card among the
 * devices on the fake machine, so a test arranges the hardware first and chooses afterwards. The
 * fakes play nothing by themselves: a test advances the clock and, for a hardware card, also
 * writes the position registers, and the two have to agree.
 */
#include <gmock/gmock.h>

#include "lib/sound/ac97.h"
#include "tests/support/machine/allocations.h"
#include "tests/unit/lib/sound/fake_hd_audio.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using Fake = FakeHDAudio;
using Widgets = std::map<int, Fake::Widget>;

void submit(SoundCard& card, int buffers, int16_t sample = 1) {
    const std::vector<int16_t> samples(card.samples_per_buffer(), sample);
    for (int i = 0; i < buffers; ++i)
        card.submit(samples);
}

// Fills each buffer with its own number, counted from 1, so that a test can tell which one is
// playing. Returns how many the card took before it had enough.
int fill_lead(SoundCard& card) {
    int buffers = 0;
    for (; card.wants_samples(); ++buffers)
        submit(card, 1, buffers + 1);
    return buffers;
}

TEST(AbsentCard, KeepsTimeByTheClock) {
    FakeMachine machine;
    const auto card = SoundCard::choose();
    EXPECT_FALSE(card->present());
    EXPECT_EQ(card->description(), "No sound card");
    EXPECT_EQ(fill_lead(*card), 16);
    machine.advance(50);
    // Of 16 * 1024 = 16384 samples, 11025 have played and 5359 are left: ten buffers are over, and
    // the eleventh is queued along with five more.
    EXPECT_EQ(card->queued_buffers(), 6);
    EXPECT_EQ(card->pending_samples(), 5359);
    EXPECT_THAT(card->playing_samples(), Each(11));
    machine.advance(25);
    EXPECT_EQ(card->pending_samples(), 0);

    card->reset();
    submit(*card, 2);
    machine.advance(50);
    EXPECT_EQ(card->pending_samples(), 2048) << "it waits for its prefill";
    // Two buffers are below the prefill, so time alone does not start them; this does.
    card->flush_start();
    machine.advance(50);
    EXPECT_EQ(card->queued_buffers(), 0);
}

class AC97Test : public testing::Test {
protected:
    // A codec that answers every rate asked of it with its own.
    struct Mixer : FakeRam {
        Mixer() : FakeRam(0x100) {}
        uint32_t read(uint64_t offset, int size) override {
            return offset == 0x2C ? rate : FakeRam::read(offset, size);
        }
        int rate = 0;
    };

    AC97Test() {
        // Bit 0 of a base address marks a port range, so 0xC001 means ports from 0xC000.
        machine.add_pci({AC97::VENDOR, AC97::DEVICE, 0x040100, {0xC001, 0xC401}});
        machine.attach_ports(0xC000, 0x100, mixer);
        machine.attach_ports(0xC400, 0x40, bus_master);
    }

    FakeMachine machine;
    Mixer mixer;
    FakeRam bus_master{0x40};
};

TEST_F(AC97Test, TakesTheRateThatTheCodecGives) {
    // The columns are the variable rate bit, the codec's answer, the card's rate, the rate of
    // submitted samples and the lead in buffers. An answer of 8000 is still taken, while 7999
    // falls back to 48000, as does a codec without variable rates; samples are then submitted at
    // half the card's rate.
    const std::array<int, 5> cases[] = {{1, 22050, 22050, 22050, 16},
                                        {1, 8000, 8000, 8000, 6},
                                        {1, 7999, 48000, 24000, 30},
                                        {0, 22050, 48000, 24000, 30}};
    for (const auto& [variable, answered, card_rate, sample_rate, lead] : cases) {
        mixer.bytes[0x28] = variable;
        mixer.rate = answered;
        const auto card = SoundCard::choose();
        EXPECT_EQ(card->description(), fmt::format("AC97 sound card, {} Hz", card_rate));
        EXPECT_EQ(card->sample_rate(), sample_rate);
        EXPECT_EQ(fill_lead(*card), lead);
    }
    // Memory for the ring alone is not enough to set up a card.
    machine.dma_left = SoundCard::RING_BYTES;
    EXPECT_FALSE(SoundCard::choose()->present());
}

TEST_F(AC97Test, AttenuatesByTheSquareOfTheVolume) {
    const auto card = SoundCard::choose();
    EXPECT_EQ(mixer.read(2, 2), 0x1717);
    // Each byte attenuates one channel, in 63 steps. At 50 percent, a quarter of 63 is 15 whole
    // steps, and 63 - 15 = 48 = 0x30. Values out of range are clamped, and zero sets the mute bit
    // instead.
    for (const auto& [percent, level] : {std::pair{-5, 0x8000}, {12, 0x3F3F}, {50, 0x3030}, {150, 0}}) {
        card->set_volume_percent(percent);
        EXPECT_EQ(mixer.read(2, 2), level);
    }
}

TEST_F(AC97Test, ReadsItsPositionFromTheEngine) {
    const auto card = SoundCard::choose();
    submit(*card, 35);
    // The last of 35 buffers has index 34, which is 2 in a ring of 32.
    EXPECT_EQ(bus_master.bytes[0x15], 2);
    bus_master.bytes[0x14] = 30;
    bus_master.write(0x18, 2, 1000);
    // Buffers 31, 0, 1 and 2 are still to come after number 30, and the 1000 values left in that
    // one are 500 stereo frames. Two frames make one submitted sample.
    EXPECT_EQ(card->pending_samples(), (4 * 1024 + 500) / 2);
    bus_master.bytes[0x16] = 0x1D;
    EXPECT_EQ(card->queued_buffers(), 0);
    // The engine's halt bit made the queue count as empty. The card writes back the three event
    // bits, which real hardware clears on a 1, while this RAM just keeps them.
    EXPECT_EQ(bus_master.bytes[0x16], 0x1C);
}

class HDAudioTest : public testing::Test {
protected:
    HDAudioTest() { fake.widgets = {{2, {Fake::CONVERTER | Fake::OUTPUT_AMPLIFIER}}, {3, {Fake::PIN, {2}}}}; }

    // The paths as they are logged; empty without a card.
    std::string paths_of(Widgets widgets) {
        fake.widgets = std::move(widgets);
        machine.serial.clear();
        const bool present = SoundCard::choose()->present();
        const size_t start = machine.serial.find("pin ");
        return present ? machine.serial.substr(start, machine.serial.find_first_of("\r\n", start) - start) : "";
    }

    // The frame that a sample of -32768 becomes at a volume.
    uint32_t loudest_frame(SoundCard& card, int percent) {
        // After a reset the next buffer submitted is buffer 0, the one read below.
        card.reset();
        card.set_volume_percent(percent);
        submit(card, 1, -32768);
        return fake.frames(0).back();
    }

    // Ticks count from the previous call, but the frame counts from the start of play. At 48000 Hz
    // the callers allow 480 frames a tick.
    void play_until(Ticks ticks, int frame) {
        machine.advance(ticks);
        fake.write(Fake::STREAM + 4, 4, frame * 4 % SoundCard::RING_BYTES);
    }

    FakeMachine machine;
    Fake fake{machine};
};

TEST_F(HDAudioTest, FindsPathsThroughTheGraph) {
    const Fake::Widget dac{Fake::CONVERTER};
    const auto pin = [](std::vector<uint32_t> sources, uint32_t configuration = 0) {
        return Fake::Widget{Fake::PIN, std::move(sources), configuration};
    };
    const auto mixer = [](std::vector<uint32_t> sources) { return Fake::Widget{Fake::MIXER, std::move(sources)}; };
    // The top two bits of a pin's configuration tell how it is connected; 1 there means that
    // nothing is attached.
    constexpr uint32_t UNATTACHED = 1 << 30;
    // A short entry with bit 7 set, or a long one with bit 15, ends a range begun by the entry
    // before: 2, 0x86 means 2 to 6. From 2, 32 sources end at 0x21, just before the converter at
    // 0x22. A path holds at most five widgets, pin and converter included. In the second way, node
    // 5 is first met too deep, through 6, and must still be tried again directly from the pin. A
    // node with zero capabilities must not pass for a converter, whose type is also 0.
    const struct {
        const char* what;
        Widgets widgets;
        const char* paths;
    } cases[] = {
        {"the first source wins", {{2, dac}, {3, dac}, {4, mixer({3})}, {9, pin({4, 2})}}, "pin 0x09 > 0x04 > 0x03"},
        {"two pins", {{2, dac}, {8, pin({2})}, {9, pin({2})}}, "pin 0x08 > 0x02, pin 0x09 > 0x02"},
        {"described pins first", {{2, dac}, {8, pin({2}, UNATTACHED)}, {9, pin({2})}}, "pin 0x09 > 0x02"},
        {"undescribed pins next", {{2, dac}, {8, pin({2}, UNATTACHED)}}, "pin 0x08 > 0x02"},
        {"digital", {{2, {Fake::CONVERTER | Fake::DIGITAL}}, {9, pin({2})}}, ""},
        {"nodes that are not there", {{5, {0}}, {9, pin({0, 5, 0x70})}}, ""},
        {"a second answer", {{2, dac}, {9, pin({3, 4, 5, 6, 2})}}, "pin 0x09 > 0x02"},
        {"a range", {{5, dac}, {9, pin({2, 0x86})}}, "pin 0x09 > 0x05"},
        {"a range ends at 32 sources", {{0x22, dac}, {0x40, pin({2, 0xB0})}}, ""},
        {"the long form", {{6, dac}, {9, {Fake::PIN, {3, 4, 0x8007}, 0, 0x10, 0, true}}}, "pin 0x09 > 0x06"},
        {"too far", {{2, dac}, {3, mixer({2})}, {4, mixer({3})}, {5, mixer({4})}, {6, mixer({5})}, {9, pin({6})}}, ""},
        {"near enough by a second way",
         {{2, dac}, {3, mixer({2})}, {4, mixer({3})}, {5, mixer({4})}, {6, mixer({5})}, {9, pin({6, 5})}},
         "pin 0x09 > 0x05 > 0x04 > 0x03 > 0x02"},
        {"a loop", {{2, dac}, {4, mixer({4, 9, 2})}, {9, pin({4})}}, "pin 0x09 > 0x04 > 0x02"},
    };
    for (const auto& [what, widgets, paths] : cases)
        EXPECT_EQ(paths_of(widgets), paths) << what;
}

TEST_F(HDAudioTest, WalksAGraphOfLoopsOnceAndLeavesItUntouched) {
    Widgets widgets;
    // Every pin lists all 32 pins, itself included, so trying each route separately would take far
    // more commands than the limit below.
    for (int id = 2; id < 34; ++id)
        widgets[id] = {Fake::PIN, {2, 0x80 | 33}};
    EXPECT_EQ(paths_of(widgets), "");
    EXPECT_LT(fake.commands, 300);
    EXPECT_TRUE(fake.settings.empty());
    EXPECT_TRUE(machine.logged("hd audio: 00:01.0, no codec with outputs"));
    EXPECT_EQ(fake.bytes[0x08], 0) << "held in reset";
}

TEST_F(HDAudioTest, SwitchesAPathOnFromPinToConverter) {
    // The route is pin 9, mixer 4, converter 2. Both lists hold decoys, so the wanted source is at
    // index 2 of the pin and index 1 of the mixer. Rate bit 5 offers 44100 Hz only.
    fake.widgets = {{2, {.capabilities = Fake::CONVERTER | Fake::OUTPUT_AMPLIFIER | Fake::POWER, .rates = 0x20}},
                    {4, {Fake::MIXER | Fake::INPUT_AMPLIFIER, {7, 2}}},
                    {9, {Fake::PIN | Fake::OUTPUT_AMPLIFIER, {7, 8, 4}, 2 << 20, 0x10018}}};
    const auto card = SoundCard::choose();
    EXPECT_EQ(card->description(), "HD Audio, codec abcd:0012, 44100 Hz");
    EXPECT_EQ(fake.read(Fake::STREAM + 0x12, 2), 0x4011);
    // Power comes first, then the pin's source, then the amplifiers at their 0 dB step. 0x7157
    // sets input 1 of the mixer on both channels, and 0xB057 sets an output. The pin is then
    // enabled for headphones, and the converter gets the same format as the stream descriptor,
    // 0x4011, and its stream number. The volume comes last, as step 0x45 = 69.
    EXPECT_THAT(fake.settings, ElementsAre(0x1'705'00, 0x2'705'00, 0x9'701'02, 0x4'3'7157, 0x9'3'B057, 0x2'3'B057,
                                           0x9'707'C0, 0x9'70C'02, 0x2'2'4011, 0x2'706'10, 0x2'3'B045));
}

TEST_F(HDAudioTest, VolumeZeroIsSilentOnEveryPath) {
    auto card = SoundCard::choose();
    // The samples stay at full scale here, because the amplifier does the silencing.
    EXPECT_EQ(loudest_frame(*card, 0), 0x8000'8000);
    EXPECT_EQ(fake.settings.back(), 0x2'3'B080) << "the amplifier mutes";

    fake.amplifier = 0x5757;
    card = SoundCard::choose();
    EXPECT_EQ(loudest_frame(*card, 0), 0) << "an amplifier that cannot mute";

    fake.amplifier = 0x8000'5757;
    fake.widgets[4] = {Fake::CONVERTER};
    fake.widgets[5] = {Fake::PIN, {4}};
    card = SoundCard::choose();
    EXPECT_EQ(loudest_frame(*card, 0), 0) << "a second path without an amplifier";
    // Above zero the samples are not scaled, since one path has an amplifier to set.
    EXPECT_EQ(loudest_frame(*card, 80), 0x8000'8000);

    fake.amplifier = 0;
    card = SoundCard::choose();
    // Software scales by the square of the volume in 256ths: 0.64 * 256 gives 163, and -32768 *
    // 163 / 256 = -20864, in both halves of the frame.
    EXPECT_EQ(loudest_frame(*card, 80), uint16_t(-20864) * 0x10001u) << "no amplifier at all";
}

TEST_F(HDAudioTest, CommandsGetThroughOddLinks) {
    // The high bits of 0x4E and 0x5E tell which ring sizes exist: 0x10 only 2 entries, 0x30 also
    // 16. The changes add up from case to case.
    const std::function<void(Fake&)> cases[] = {
        [](Fake& fake) { fake.bytes[0x4E] = fake.bytes[0x5E] = 0x10; },
        [](Fake& fake) { fake.bytes[0x4E] = fake.bytes[0x5E] = 0x30, fake.chatters = true; },
        [](Fake& fake) { fake.rings_work = false; },
    };
    fake.immediate_works = false;
    for (const auto& change : cases) {
        change(fake);
        // Leaves exactly one working link, so a pass shows which one carried the commands.
        fake.immediate_works = !fake.rings_work;
        EXPECT_EQ(SoundCard::choose()->description(), "HD Audio, codec abcd:0012, 48000 Hz") << &change - cases;
    }
}

TEST_F(HDAudioTest, GivesUpOnAControllerAndTriesTheNext) {
    fake.rings_work = fake.immediate_works = false;
    // Announces all fifteen possible codecs, so the count below shows that giving up covers the
    // whole controller and not each codec.
    fake.announced = 0x7FFF;
    EXPECT_FALSE(SoundCard::choose()->present());
    EXPECT_EQ(fake.commands, HDALink::GIVE_UP_AFTER);

    Fake second(machine, 0xF100'0000);
    second.widgets = fake.widgets;
    fake.announced = 0xFFFF;
    EXPECT_TRUE(SoundCard::choose()->present());
    EXPECT_TRUE(machine.logged("hd audio: 00:02.0, codecs at 2"));
    machine.refuses_mappings = true;
    EXPECT_FALSE(SoundCard::choose()->present());
}

TEST_F(HDAudioTest, WakesTheControllerAndWaitsTheTicks) {
    // Builds a capability list: the status bit, the pointer to 0x50, an entry there that leads on
    // to 0x60, and power management at 0x60, whose state at 0x64 is D3. The driver has to follow
    // the list to wake the device.
    for (const auto& [offset, value] :
         {std::pair{0x04, 1 << 20}, {0x34, 0x50}, {0x50, 0x6005}, {0x60, 1}, {0x64, 3}, {0x78, 0x800}})
        PCI::write(fake.location, offset, value);
    SoundCard::choose();
    EXPECT_EQ(PCI::read(fake.location, 0x64), 0);
    EXPECT_EQ(PCI::read(fake.location, 0x78), 0);
    EXPECT_GE(machine.ticks, 2 + 2 + 3);
}

TEST_F(HDAudioTest, ClearsWhatHasPlayedAndStopsWhenItRunsDry) {
    const auto card = SoundCard::choose();
    EXPECT_EQ(fill_lead(*card), 30);
    play_until(30, 14400);
    // Counted from here, so the submit below reuses playing_samples(); the helper would allocate a
    // vector of its own.
    const auto allocations = allocation_count();
    EXPECT_EQ(card->pending_samples(), (30 * 1024 - 14400) / 2);
    card->submit(card->playing_samples());
    EXPECT_EQ(allocation_count(), allocations);
    // 14400 frames are 14 buffers and 64 frames, so buffer 13 is over and cleared, while 14 still
    // plays the value 15.
    EXPECT_THAT(fake.frames(13), Each(0));
    EXPECT_THAT(fake.frames(14), Each(0x000F'000F));

    // After a whole lap the position looks as if hardly anything had played.
    play_until(70, 48000);
    // Only 31 buffers, 31744 frames, were submitted, so the card has run dry. The position
    // register alone cannot show this; the elapsed ticks can.
    EXPECT_EQ(card->queued_buffers(), 0);
    EXPECT_EQ(fake.bytes[Fake::STREAM], 0);
    EXPECT_THAT(fake.frames(29), Each(0));
}

} // namespace
