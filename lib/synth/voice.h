#pragma once

#include <span>

#include "lib/synth/instrument.h"

// Sounds one note at a time: a wavetable oscillator under an envelope, all in integers.
class Voice {
public:
    // A whole period is 2^PHASE_BITS. A note's increment is the phase that one sample adds.
    static constexpr int PHASE_BITS = 24, LEVEL_MAX = 1 << 20;

    enum class Stage { IDLE, ATTACK, DECAY, SUSTAIN, RELEASE };

    Voice(const Instrument& instrument, int sample_rate);

    Stage stage() const { return state_.stage; }

    // The level and the phase go on from where they are, so there is no click.
    void note_on(uint32_t increment);
    // As if the note had begun that many samples ago.
    void note_resumed(uint32_t increment, int64_t samples);
    void note_off();
    void silence();

    // Adds its next samples to a mix.
    void add_to(std::span<int32_t> mix);

private:
    struct State {
        Stage stage = Stage::IDLE;
        int level = 0;
        uint32_t phase = 0, increment = 0;
    };

    // The sustain level, and by how much a sample changes the level in each stage.
    struct Envelope {
        void step(State& state) const;

        int sustain, attack_step, decay_step, release_step;
    };

    const Wave::Table& table_;
    int gain_;
    Envelope envelope_;
    State state_;
};
