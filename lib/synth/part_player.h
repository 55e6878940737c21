#pragma once

#include "lib/synth/song.h"
#include "lib/synth/voice.h"

// Plays one part on its own voice. It counts down to its next change, so that the stretches between two changes are
// rendered without a look at the notes.
class PartPlayer {
public:
    // A note is held for this much of its length and released for the rest.
    static constexpr int GATE_EIGHTHS = 7;

    static uint32_t note_increment(int pitch, int sample_rate);

    PartPlayer(const Part& part, int samples_per_step, int sample_rate);

    // Counted from the start of the song. A note that is held there sounds on.
    void seek(int64_t sample);
    // Adds its next samples to a mix.
    void add_to(std::span<int32_t> mix);

private:
    struct Note {
        // When it is released: at once for a rest.
        int64_t gate() const { return increment ? length * GATE_EIGHTHS / 8 : 0; }

        std::optional<uint32_t> increment;
        int64_t length;
    };

    bool over() const { return index_ == notes_.size(); }
    void enter_note();
    int64_t until_change() const;
    void advance(int64_t count);

    Voice voice_;
    std::vector<Note> notes_;
    size_t index_ = 0;
    // The samples of the current note that have gone by.
    int64_t offset_ = 0;
};
