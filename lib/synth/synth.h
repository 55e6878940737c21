#pragma once

#include "lib/synth/part_player.h"

// Turns a song into mono 16-bit samples. Positions and lengths count samples.
class Synth {
public:
    // Rendered after the last step, so that the last notes ring out.
    static constexpr int TAIL_MS = 400;
    static constexpr int VOLUME_PERCENT = 70;

    explicit Synth(int sample_rate) : sample_rate_(sample_rate) {}

    int sample_rate() const { return sample_rate_; }
    // Of the next sample to be rendered. It runs past the length, into the tail.
    int64_t position() const { return position_; }
    int64_t length() const { return length_; }
    bool finished() const { return position_ >= length_ + TAIL_MS * sample_rate_ / 1000; }

    void load(const Song& song);
    void seek(int64_t sample);
    // Fills the buffer with the next samples, and allocates nothing.
    void render(std::span<int16_t> out);

private:
    int sample_rate_;
    std::vector<PartPlayer> players_;
    int64_t position_ = 0, length_ = 0;
};
