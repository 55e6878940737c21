#pragma once

#include "lib/sound/sound_card.h"

// Intel's ICH AC'97 controller and the codec behind it. Its DMA engine plays up to the last buffer that it was told
// of, and says itself where it is.
class AC97 final : public SoundCard {
public:
    static constexpr uint16_t VENDOR = 0x8086, DEVICE = 0x2415;

    // None if the machine has no such card.
    static std::unique_ptr<SoundCard> probe();

    std::string description() const override;

private:
    struct Hardware {
        Registers mixer, bus_master;
        DmaBuffer ring, descriptors;
    };

    AC97(const Hardware& hardware, int rate);

    void apply_volume() override;
    void stop_card() override;
    void start_card() override;
    void buffer_queued(int index) override;
    int running_queued_buffers() override;
    int frames_left_in_current() override;
    int playing_index() override;

    Registers mixer_, bus_master_;
    DmaBuffer descriptors_;
};
