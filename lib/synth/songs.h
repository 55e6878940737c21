#pragma once

#include "lib/synth/song.h"

// The song book: arrangements of tunes in the public domain, and the instruments that play them.
namespace Songs {

// Shape, attack, decay, sustain, release, gain.
constexpr Instrument LEAD{Wave::Shape::SQUARE, 8, 120, 55, 90, 85};
constexpr Instrument FLUTE{Wave::Shape::SINE, 30, 200, 70, 140, 100};
constexpr Instrument PIANO{Wave::Shape::TRIANGLE, 4, 600, 15, 220, 100};
constexpr Instrument ORGAN{Wave::Shape::ORGAN, 12, 150, 75, 120, 80};
constexpr Instrument BASS{Wave::Shape::TRIANGLE, 6, 250, 50, 100, 75};
constexpr Instrument STRINGS{Wave::Shape::ORGAN, 60, 300, 80, 260, 60};
constexpr Instrument SOFT_PIANO{Wave::Shape::TRIANGLE, 10, 900, 35, 500, 80};
constexpr Instrument PLUCK{Wave::Shape::SQUARE, 3, 90, 25, 60, 70};

// In the order of the playlist. They are read on first use.
const std::vector<Song>& all();

} // namespace Songs
