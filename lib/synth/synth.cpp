/*
 * Gives each part of a song its own player and sums them into 16-bit samples. Rendering goes in
 * chunks of at most 512 samples, mixed in a buffer on the stack, and load() and seek() keep the
 * players and the position in step.
 */
#include "lib/synth/synth.h"

#include <algorithm>

#include "lib/base/numbers.h"

namespace {

constexpr size_t MIX_SAMPLES = 512;
// In 256ths: full volume doubles the mix.
constexpr int MASTER_GAIN = Synth::VOLUME_PERCENT * 512 / 100;

} // namespace

void Synth::load(const Song& song) {
    players_.clear();
    for (const Part& part : song.parts)
        players_.emplace_back(part, song.samples_per_step(sample_rate_), sample_rate_);
    length_ = song.samples(sample_rate_);
    position_ = 0;
}

void Synth::seek(int64_t sample) {
    position_ = std::clamp<int64_t>(sample, 0, length_);
    for (PartPlayer& player : players_)
        player.seek(position_);
}

void Synth::render(std::span<int16_t> out) {
    position_ += std::ssize(out);
    while (!out.empty()) {
        std::array<int32_t, MIX_SAMPLES> silence{};
        const auto mix = std::span(silence).first(std::min(out.size(), MIX_SAMPLES));
        for (PartPlayer& player : players_)
            player.add_to(mix);
        // The gain is 358 of 256, so a lone peak of 8000 becomes 11187. Louder sums are clipped
        // rather than wrapped.
        std::ranges::transform(mix, out.begin(), [](int64_t sum) { return saturate<int16_t>(sum * MASTER_GAIN >> 8); });
        out = out.subspan(mix.size());
    }
}
