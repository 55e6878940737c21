/*
 * Renders a note from a wavetable, scaled by an envelope that moves one step with each sample. The
 * note calls only set the state, and add_to() carries it forward. A release that reaches zero
 * leaves the voice idle, and it then adds nothing until the next note.
 */
#include "lib/synth/voice.h"

#include <algorithm>

namespace {

// The top 8 of the phase's 24 bits pick one of the table's 256 steps.
constexpr int GAIN_BITS = 12, LEVEL_TO_GAIN = 8, PHASE_TO_STEP = Voice::PHASE_BITS - 8;
constexpr uint32_t PHASE_MASK = (1 << Voice::PHASE_BITS) - 1;

} // namespace

Voice::Voice(const Instrument& instrument, int sample_rate)
    : table_(Wave::table(instrument.shape)), gain_((instrument.gain_percent << GAIN_BITS) / 100) {
    const auto step_to_cover = [&](int distance, int64_t milliseconds) -> int {
        // Both bounds of 1 matter: a time of zero must not divide by zero, and a step of zero
        // would never arrive. At 48000 Hz an attack of 8 ms is 384 samples, so the step is 1048576
        // / 384 = 2730.
        return std::max<int64_t>(distance / std::max<int64_t>(milliseconds * sample_rate / 1000, 1), 1);
    };
    const int sustain = LEVEL_MAX * instrument.sustain_percent / 100;
    envelope_ = {.sustain = sustain,
                 .attack_step = step_to_cover(LEVEL_MAX, instrument.attack_ms),
                 .decay_step = step_to_cover(LEVEL_MAX - sustain, instrument.decay_ms),
                 .release_step = step_to_cover(LEVEL_MAX, instrument.release_ms)};
}

void Voice::note_on(uint32_t increment) {
    state_.increment = increment;
    state_.stage = Stage::ATTACK;
}

void Voice::note_resumed(uint32_t increment, int64_t samples) {
    // The product is 64 bits wide, and the mask drops the whole periods.
    const uint32_t phase = increment * samples & PHASE_MASK;
    // The quotient is about how many samples the attack took; a negative result means that it is
    // still going on.
    const int64_t into_decay = samples - LEVEL_MAX / envelope_.attack_step;
    if (into_decay < 0)
        state_ = {Stage::ATTACK, static_cast<int>(samples * envelope_.attack_step), phase, increment};
    else if (into_decay < (LEVEL_MAX - envelope_.sustain) / envelope_.decay_step)
        state_ = {Stage::DECAY, static_cast<int>(LEVEL_MAX - into_decay * envelope_.decay_step), phase, increment};
    else
        state_ = {Stage::SUSTAIN, envelope_.sustain, phase, increment};
}

void Voice::note_off() {
    // An idle voice stays idle, as there is nothing to release.
    if (state_.stage != Stage::IDLE)
        state_.stage = Stage::RELEASE;
}

void Voice::silence() {
    state_.stage = Stage::IDLE;
    state_.level = 0;
}

inline void Voice::Envelope::step(State& state) const {
    const auto arrive = [&](int level, Stage next) {
        state.level = level;
        state.stage = next;
    };
    // The level moves inside the conditions, and arrive() pins it to its target, so an uneven last
    // step cannot overshoot.
    if (state.stage == Stage::ATTACK && (state.level += attack_step) >= LEVEL_MAX)
        arrive(LEVEL_MAX, Stage::DECAY);
    else if (state.stage == Stage::DECAY && (state.level -= decay_step) <= sustain)
        arrive(sustain, Stage::SUSTAIN);
    else if (state.stage == Stage::RELEASE && (state.level -= release_step) <= 0)
        arrive(0, Stage::IDLE);
}

void Voice::add_to(std::span<int32_t> mix) {
    // A copy stays in registers, where a store to the mix cannot reach it.
    State state = state_;
    for (int32_t& sample : mix) {
        envelope_.step(state);
        if (state.stage == Stage::IDLE)
            break;
        // Full level becomes 4096, which is 1.0 in 12 bits. With a gain of 85 percent, 3481, a
        // table value of 8000 adds 6798.
        const int amplitude = (state.level >> LEVEL_TO_GAIN) * gain_ >> GAIN_BITS;
        sample += table_[state.phase >> PHASE_TO_STEP] * amplitude >> GAIN_BITS;
        state.phase = (state.phase + state.increment) & PHASE_MASK;
    }
    state_ = state;
}
