/*
 * Builds the song book from note text. The helpers join and repeat phrases and hand them to
 * Notation, and all() keeps the finished songs. The parts of a song are tied together by nothing
 * but their step counts, so a changed phrase must keep its length or be matched in the other
 * parts, or they drift apart from there on. A step is a quarter of a beat: a bar of four beats
 * takes 16 steps and a bar of three takes 12.
 */
#include "lib/synth/songs.h"

#include "lib/base/text.h"
#include "lib/synth/notation.h"

namespace Songs {
namespace {

using Phrase = std::string_view;

Part melody(const Instrument& instrument, std::initializer_list<Phrase> phrases) {
    // The phrases become one text, in which a length holds across the joins. That is why each
    // phrase of a tune opens with a length of its own and can follow any other.
    return Notation::melody(instrument, Text::join(phrases, " "));
}

Part bass(Phrase roots, int beats, int pickup_steps = 0) {
    return Notation::walking_bass(BASS, roots, beats, pickup_steps);
}

std::string times(int count, Phrase phrase) {
    // The space keeps the last note of one pass apart from the first of the next.
    return Text::repeat(std::string(phrase) + " ", count);
}

Song ode_to_joy() {
    // The first phrase is 48 steps, three bars, and the close or its variant adds the fourth. With
    // the middle's four bars that makes 16, one for each root.
    const Phrase first = "E5:4 E5 F5 G5 G5 F5 E5 D5 C5 C5 D5 E5", close = "D5:6 C5:2 C5:8";
    const Phrase middle = "D5:4 D5 E5 C5 D5 E5:2 F5 E5:4 C5 D5 E5:2 F5 E5:4 D5 C5 D5 G4:8";
    return {.title = "Ode to Joy",
            .composer = "Ludwig van Beethoven",
            .tempo = 120,
            .colors = {0xFFFF4F8B, 0xFFFF9F43},
            .parts = {melody(LEAD, {first, "E5:6 D5:2 D5:8", first, close, middle, first, close}),
                      bass("C3 G2 C3 G2 C3 G2 C3 C3 G2 G2 G2 C3 C3 G2 C3 C3", 4)}};
}

Song greensleeves() {
    const Phrase verse = "C5:8 D5:4 E5:6 F5:2 E5:4 D5:8 B4:4 G4:6 A4:2 B4:4";
    const Phrase chorus = "G5:12 G5:6 F#5:2 E5:4 D5:8 B4:4 G4:6 A4:2 B4:4";
    const Phrase turn = "C5:8 A4:4 A4:6 G#4:2 A4:4 B4:8 G#4:4", close = "C5:6 B4:2 A4:4 G#4:6 F#4:2 G#4:4 A4:12";
    // Thirty roots of three beats are 360 steps. The tune has four more, its opening A4:4, which
    // the bass waits out as its pickup.
    const Phrase roots = "A2 C3 G2 E2 A2 E2 E2 E2 A2 C3 G2 E2 A2 E2 A2 C3 C3 G2 E2 A2 E2 E2 E2 C3 C3 G2 E2 A2 E2 A2";
    return {
        .title = "Greensleeves",
        .composer = "Traditional",
        .tempo = 100,
        .colors = {0xFF2BD9A4, 0xFF2563EB},
        .parts = {melody(FLUTE, {"A4:4", verse, turn, "E4:8 A4:4", verse, close, chorus, turn, "E4:12", chorus, close}),
                  bass(roots, 3, 4)}};
}

Song fur_elise() {
    const Phrase turn = "E5:1 D#5 E5 D#5 E5 B4 D5 C5 A4:2 R:1 C4 E4 A4 B4:2 R:1 E4 G#4 B4 C5:2 R:1 E4 "
                        "E5 D#5 E5 D#5 E5 B4 D5 C5 A4:2 R:1 C4 E4 A4 B4:2 R:1 E4 C5 B4";
    // Bars are six steps here. Both hands' middles last 34 steps, two short of six bars, because
    // the turn that follows starts with a two-step pickup. The left hand rests through that
    // pickup.
    const Phrase middle = "E5:3 G4:1 F5 E5 D5:3 F4:1 E5 D5 C5:3 E4:1 D5 C5 B4:2 R:1 E4 E5 "
                          "R:1 R:1 E5 E6 R:1 R:1 D#5 E5 R:1 R:1 D#5";
    const Phrase left_turn = "R:2 R:6 A2:1 E3 A3 R:3 E2:1 E3 G#3 R:3 A2:1 E3 A3 R:3 R:6 A2:1 E3 A3 R:3 E2:1 E3 G#3 R:3";
    const Phrase left_middle = "C3:1 G3 C4 R:3 G2:1 G3 B3 R:3 A2:1 E3 A3 R:3 E2:1 E3 E4 R:3 R:6 R:4";
    return {.title = "Für Elise",
            .composer = "Ludwig van Beethoven",
            .tempo = 70,
            .colors = {0xFF7C5CFF, 0xFFE5245E},
            .parts = {melody(PIANO, {turn, "A4:2 R:1 B4 C5 D5", middle, turn, "A4:6"}),
                      melody(PIANO, {left_turn, "A2:1 E3 A3 R:3", left_middle, left_turn, "A2:6"})}};
}

Song minuet_in_g() {
    // Six bars of 12 steps. The two endings add two bars each, which makes 16 bars for the 16
    // roots.
    const Phrase opening = "D5:4 G4:2 A4 B4 C5 D5:4 G4 G4 E5:4 C5:2 D5 E5 F#5 G5:4 G4 G4 "
                           "C5:4 D5:2 C5 B4 A4 B4:4 C5:2 B4 A4 G4";
    return {.title = "Minuet in G",
            .composer = "Christian Petzold",
            .tempo = 110,
            .colors = {0xFFFFC145, 0xFFFF5E3A},
            .parts = {melody(ORGAN, {opening, "F#4:4 G4:2 A4 B4 G4 A4:12", opening, "A4:4 B4:2 A4 G4 F#4 G4:12"}),
                      bass("G2 G2 C3 G2 C3 G2 D3 D3 G2 G2 C3 G2 C3 G2 D3 G2", 3)}};
}

Song twinkle() {
    // A root lasts two beats, so the bass plays just root and fifth. The 24 roots take 192 steps,
    // as the tune does.
    const Phrase start = "C5:4 C5 G5 G5 A5 A5 G5:8 F5:4 F5 E5 E5 D5 D5 C5:8", middle = "G5:4 G5 F5 F5 E5 E5 D5:8";
    return {.title = "Twinkle, Twinkle",
            .composer = "Traditional",
            .tempo = 110,
            .colors = {0xFF4C9AFF, 0xFF8B5CF6},
            .parts = {melody(FLUTE, {start, middle, middle, start}),
                      bass("C3 C3 F2 C3 F2 C3 G2 C3 C3 F2 C3 G2 C3 F2 C3 G2 C3 C3 F2 C3 F2 C3 G2 C3", 2)}};
}

// The second voice plays what the first did one pass of the ground earlier.
Song canon_in_d() {
    const Phrase first = "F#5:8 E5 D5 C#5 B4 A4 B4 C#5", second = "D5:8 C#5 B4 A4 G4 F#4 G4 E4";
    const Phrase third = "D5:2 F#5 A5 G5 F#5 D5 F#5 E5 D5 B4 D5 A5 G5 B5 A5 G5 "
                         "F#5 D5 E5 C#6 D6 F#6 A6 A5 B5 G5 A5 F#5 D5 D6 D6:3 C#6:1";
    // One pass is eight notes of eight steps, 64 in all. The three phrases above are each as long,
    // and so is the second voice's opening rest.
    const Phrase ground = "D3:8 A2 B2 F#2 G2 D2 G2 A2";
    return {.title = "Canon in D",
            .composer = "Johann Pachelbel",
            .tempo = 60,
            .colors = {0xFFF6C177, 0xFF9C4A1A},
            .parts = {melody(STRINGS, {first, second, third, first, "D5:16"}),
                      melody(STRINGS, {"R:64", first, second, third, "A4:16"}),
                      melody(BASS, {times(4, ground), "D3:16"})}};
}

// The bass falls on each bar's first beat, the two chord voices on its second and third.
Song gymnopedie() {
    // Seven bars of 12 steps. Four bars of rest, two phrases and two closing bars make 240 steps,
    // the same as ten rounds of the two-bar bass. In the last bar the chord voices drop their rest
    // and sound from the first beat.
    const Phrase phrase = "R:4 F#5:4 A5:4 G5:4 F#5:4 C#5:4 B4:4 C#5:4 D5:4 A4:12 F#4:36";
    return {.title = "Gymnopédie No. 1",
            .composer = "Erik Satie",
            .tempo = 72,
            .colors = {0xFF5EEAD4, 0xFF1E3A8A},
            .parts = {melody(SOFT_PIANO, {"R:48", phrase, phrase, "R:12 F#4:12"}),
                      melody(BASS, {times(10, "G2:12 D2:12")}),
                      melody(SOFT_PIANO, {times(9, "R:4 B3:8 R:4 A3:8"), "R:4 B3:8 A3:12"}),
                      melody(SOFT_PIANO, {times(9, "R:4 D4:8 R:4 C#4:8"), "R:4 D4:8 F#4:12"})}};
}

Song mountain_king() {
    const Phrase theme = "B3:2 C#4 D4 E4 F#4 D4 F#4:4 F4:2 C#4 F4:4 E4:2 C4 E4:4 "
                         "B3:2 C#4 D4 E4 F#4 D4 F#4 B4 A4 F#4 D4 F#4 A4:8";
    const Phrase answer = "F#4:2 G#4 A#4 B4 C#5 A#4 C#5:4 D5:2 A#4 D5:4 C#5:2 A#4 C#5:4 "
                          "F#4:2 G#4 A#4 B4 C#5 A#4 C#5:4 D5:2 A#4 D5:4 C#5:8";
    // Held as strings, since a Phrase would be a view of a temporary that is gone after this line.
    // Each is 64 steps, like the theme and the answer above it.
    const std::string steps = times(4, "B2:2 R F#2 R B2 R F#2 R"), answer_steps = times(4, "F#2:2 R C#3 R F#2 R C#3 R");
    return {.title = "In the Hall of the Mountain King",
            .composer = "Edvard Grieg",
            .tempo = 132,
            .colors = {0xFF4B5563, 0xFFB91C1C},
            .parts = {melody(PLUCK, {theme, answer, theme, answer, theme, "B3:8"}),
                      melody(BASS, {steps, answer_steps, steps, answer_steps, steps, "B2:8"})}};
}

} // namespace

const std::vector<Song>& all() {
    // Built on the first call and kept until the program ends, so references to the songs stay
    // good. Should a note text raise ArgumentError, it comes out of that call, and the next call
    // tries again.
    static const std::vector<Song> songs{ode_to_joy(), greensleeves(), fur_elise(),  minuet_in_g(),
                                         twinkle(),    canon_in_d(),   gymnopedie(), mountain_king()};
    return songs;
}

} // namespace Songs
