/*
 * Turns note text into parts: melodies token by token, basses from a list of roots. Both go
 * through midi_note, and both throw ArgumentError at the first thing that cannot be played, so a
 * caller gets a whole part or none.
 */
#include "lib/synth/notation.h"

#include "lib/base/error.h"
#include "lib/base/numbers.h"
#include "lib/base/text.h"

namespace Notation {
namespace {

constexpr int HIGHEST_NOTE = 127, OCTAVE = 12, FIFTH = 7;
// Each letter stands at its semitone.
constexpr std::string_view SCALE = "C D EF G A B";

int playable(int pitch) {
    if (pitch < 0 || pitch > HIGHEST_NOTE)
        throw ArgumentError("note {} lies outside 0 to {}", pitch, HIGHEST_NOTE);
    return pitch;
}

int length_of(std::string_view field) {
    // The bounds are 1 and 32767 steps.
    const int64_t steps = Text::to_i(field);
    if (steps < 1 || !std::in_range<int16_t>(steps))
        throw ArgumentError("bad note length '{}'", field);
    return steps;
}

} // namespace

std::optional<int> midi_note(std::string_view name) {
    if (name == "R")
        return std::nullopt;
    if (name.empty() || name[0] < 'A' || name[0] > 'G')
        throw ArgumentError("bad note name '{}'", name);
    // The flat is looked for only right after the letter, while a name without a digit at its end
    // gets octave 0. Bb4 is 12 * 5 + 11 - 1 = 70, and F#5 is 12 * 6 + 5 + 1 = 78.
    const int sharp = Text::contains(name, "#"), flat = name.substr(1).starts_with('b');
    const int octave = Text::is_digit(name.back()) ? name.back() - '0' : 0;
    return playable(OCTAVE * (octave + 1) + static_cast<int>(SCALE.find(name[0])) + sharp - flat);
}

Part melody(const Instrument& instrument, std::string_view text) {
    Part part{instrument};
    int steps = Song::STEPS_PER_BEAT;
    for (const std::string& token : Text::words(text)) {
        const auto fields = Text::split(token, ":");
        if (fields.size() > 1)
            steps = length_of(fields[1]);
        part.notes.push_back({midi_note(fields.empty() ? "" : fields[0]), steps});
    }
    return part;
}

Part walking_bass(const Instrument& instrument, std::string_view roots, int beats, int pickup_steps) {
    constexpr int WALK[] = {0, FIFTH, OCTAVE, FIFTH};
    Part part{instrument};
    if (pickup_steps > 0)
        part.notes.push_back({std::nullopt, pickup_steps});
    for (const std::string& name : Text::words(roots)) {
        const auto root = midi_note(name);
        if (!root)
            throw ArgumentError("a rest is no root");
        // Three beats stop at the octave, two at the fifth. C3 is 48, so four beats give 48, 55,
        // 60, 55. Each is checked again, as a playable root can have an octave that is not.
        for (int beat = 0; beat < beats; ++beat)
            part.notes.push_back({playable(*root + WALK[beat % count_of(WALK)]), Song::STEPS_PER_BEAT});
    }
    return part;
}

} // namespace Notation
