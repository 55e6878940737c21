#pragma once

#include "lib/synth/song.h"

// The note text in which songs are written: "E5:4 F#5 R Bb4:8". A length in steps follows the colon and holds until
// the next one; it is a beat at first. R is a rest. A text that cannot be played raises ArgumentError.
namespace Notation {

// None for a rest.
std::optional<int> midi_note(std::string_view name);

Part melody(const Instrument& instrument, std::string_view text);
// A bar for each root, walking root, fifth, octave, fifth, a beat each. It waits out the tune's pickup first.
Part walking_bass(const Instrument& instrument, std::string_view roots, int beats, int pickup_steps = 0);

} // namespace Notation
