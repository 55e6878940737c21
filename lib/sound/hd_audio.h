#pragma once

#include "lib/platform/pci.h"
#include "lib/sound/hda_codec.h"
#include "lib/sound/sound_card.h"

// A High Definition Audio controller. Its first output stream loops over the whole ring whatever was queued, so the
// driver clears each buffer once it has played, and stops the stream when the queue runs out.
class HDAudio final : public SoundCard {
public:
    static constexpr uint16_t CLASS_AND_SUBCLASS = 0x0403;

    // The first controller that has something to play on; none if there is no such.
    static std::unique_ptr<SoundCard> probe();

    std::string description() const override;

private:
    // One set serves every controller that is tried.
    struct Memory {
        DmaBuffer ring, descriptors, link;
    };

    static std::unique_ptr<SoundCard> set_up(PCI::Location device, const Memory& memory);
    HDAudio(const Memory& memory, Registers stream, std::vector<HDACodec> codecs);

    void apply_volume() override;
    void stop_card() override;
    void start_card() override;
    int64_t frames_since_last_look(int64_t by_clock) override;
    void position_counted() override;

    void control_stream(uint8_t value, uint8_t awaited_bit);
    uint16_t format() const;

    Registers stream_;
    DmaBuffer descriptors_;
    std::vector<HDACodec> codecs_;
    // The stream's place in the ring at the last look, in frames.
    int last_position_ = 0;
    // The buffers since the start that have played and been cleared.
    int64_t silenced_ = 0;
};
