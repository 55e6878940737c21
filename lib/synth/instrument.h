#pragma once

#include "lib/synth/wave.h"

// A sound: its waveform, the envelope of each note, and its loudness.
struct Instrument {
    Wave::Shape shape;
    int attack_ms;       // from silence to the full level
    int decay_ms;        // from there to the sustain level
    int sustain_percent; // held for as long as the note is
    int release_ms;      // from the full level to silence; sooner from a lower one
    int gain_percent;
};
