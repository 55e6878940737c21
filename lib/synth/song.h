#pragma once

#include <optional>
#include <string>
#include <vector>

#include "lib/synth/instrument.h"

// A line of notes for one instrument. Harmony takes several parts.
struct Part {
    struct Note {
        std::optional<int> pitch; // a MIDI note number, where 69 is the A of 440 Hz; none for a rest
        int steps;

        bool operator==(const Note&) const = default;
    };

    int64_t steps() const;

    Instrument instrument;
    std::vector<Note> notes;
};

// A few parts that start together, on a grid of four steps to the beat.
struct Song {
    static constexpr int STEPS_PER_BEAT = 4;

    // Those of the longest part.
    int64_t steps() const;
    int samples_per_step(int sample_rate) const { return sample_rate * (60 / STEPS_PER_BEAT) / tempo; }
    int64_t samples(int sample_rate) const { return steps() * samples_per_step(sample_rate); }

    std::string title, composer;
    int tempo;                      // beats a minute
    std::array<uint32_t, 2> colors; // of its cover
    std::vector<Part> parts;        // the tune first
};
