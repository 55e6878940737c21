/*
 * Pins the synthesizer to exact sample values and counts, from wave tables and a single voice up
 * to whole songs. Text is parsed into parts, parts make a song, and a loaded synth renders it into
 * 16-bit buffers at 22050 samples a second. Each render carries on from where the last one
 * stopped, so the tests depend on the order and size of their renders.
 */
#include <gmock/gmock.h>

#include "lib/base/error.h"
#include "lib/synth/notation.h"
#include "lib/synth/songs.h"
#include "lib/synth/synth.h"
#include "tests/support/machine/allocations.h"

namespace {

using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;
using Note = Part::Note;
using Samples = std::vector<int16_t>;

// A cycle is 2^24 phase units, so A4 is 440 * 2^24 / 22050, about 334783 a sample. At tempo 120 a
// quarter of a beat is 22050 / 8 = 2756.25 samples, cut to 2756.
constexpr int RATE = 22050, A4 = 334783, STEP = 2756;

Song song_of(std::vector<Part> parts) {
    return {.tempo = 120, .parts = std::move(parts)};
}

// Some callers pass a temporary song that is gone before the first render, so the synth has to
// keep what it needs from it.
Synth loaded(const Song& song) {
    Synth synth(RATE);
    synth.load(song);
    return synth;
}

Samples render(Synth& synth, int count) {
    // Filled with ones, so a zero in the result was written by the synth and not left over.
    Samples samples(count, 1);
    synth.render(samples);
    return samples;
}

TEST(Wave, TablesHoldTheirShapes) {
    const std::array<int, 5> cases[] = {{0, 0, -8000, 0, 0},           {1, 196, -7875, 471, 304},
                                        {34, 5928, -3750, 6400, 6262}, {64, 8000, 0, 6400, 3600},
                                        {128, 0, 8000, 0, 0},          {255, -196, -7875, -471, -304}};
    for (const auto& row : cases)
        for (int shape = 0; shape < 4; ++shape)
            EXPECT_EQ(Wave::table(static_cast<Wave::Shape>(shape))[row[0]], row[shape + 1]) << row[0] << ' ' << shape;
}

TEST(Voice, GoesThroughItsEnvelope) {
    Voice voice(Songs::LEAD, RATE);
    const auto samples_until = [&](Voice::Stage stage) {
        int count = 0;
        // Nothing else ends this loop, so ask only for a stage that the voice will reach.
        for (int32_t sample[1]{}; voice.stage() != stage; ++count)
            voice.add_to(sample);
        return count;
    };
    voice.note_off();
    EXPECT_EQ(voice.stage(), Voice::Stage::IDLE);
    voice.note_on(A4);
    // The 1000 must survive, since a voice adds to the mix where Synth::render overwrites. These 8
    // samples also come off the attack's 177 below.
    std::array<int32_t, 8> mix{1000};
    voice.add_to(mix);
    EXPECT_THAT(mix, ElementsAre(1000, 22, 66, 123, 153, 184, 214, 246));
    EXPECT_EQ(samples_until(Voice::Stage::DECAY), 177 - 8);
    EXPECT_EQ(samples_until(Voice::Stage::SUSTAIN), 2828 - 177);
    voice.note_off();
    EXPECT_EQ(samples_until(Voice::Stage::IDLE), 1093);
}

TEST(PartPlayer, NotesHaveTheirPitch) {
    const std::array<int, 3> cases[] = {{69, RATE, A4},       {60, RATE, 199063},  {0, RATE, 6221},
                                        {127, RATE, 9544261}, {69, 24000, 307582}, {127, 24000, 8768789}};
    for (const auto& [pitch, rate, increment] : cases)
        EXPECT_EQ(PartPlayer::note_increment(pitch, rate), increment);
}

TEST(Synth, PlaysANoteAndItsTail) {
    Synth synth = loaded(song_of({Notation::melody(Songs::LEAD, "A4")}));
    EXPECT_EQ(synth.length(), 4 * STEP);
    EXPECT_THAT(render(synth, 8), ElementsAre(0, 30, 92, 172, 213, 257, 299, 344));
    // The gate closes at sample 9646, and the release takes 1092 more.
    render(synth, 9646 + 1080 - 8);
    EXPECT_THAT(render(synth, 12), testing::Contains(testing::Ne(0)));
    // Stops one sample short of the end, which is 8820 samples after the song's length.
    EXPECT_THAT(render(synth, 4 * STEP + 8820 - 9646 - 1092 - 1), Each(0));
    EXPECT_FALSE(synth.finished());
    render(synth, 1);
    EXPECT_TRUE(synth.finished());
}

TEST(Synth, SoundsTheSameInBuffersOfAnySizeAndAllocatesNothing) {
    Synth whole = loaded(Songs::all()[2]), pieces = loaded(Songs::all()[2]);
    Samples samples(5 * RATE);
    const auto allocations = allocation_count();
    // Sizes run 0, 7, 14 and so on, so an empty buffer is tried too, and the last is whatever
    // remains.
    for (size_t at = 0, size = 0; at < samples.size(); at += size, size = std::min(size + 7, samples.size() - at))
        pieces.render(std::span(samples).subspan(at, size));
    EXPECT_EQ(allocation_count(), allocations);
    EXPECT_EQ(samples, render(whole, 5 * RATE));
}

TEST(Synth, ASeekResumesAHeldNoteAndNothingElse) {
    // The note of no length takes no time, so 69 sounds from sample 0.
    const Song song = song_of({{Songs::LEAD, {{60, 0}, {69, 4}, {std::nullopt, 4}, {72, 4}}}});
    Synth synth = loaded(song);
    const Samples played = render(synth, 4 * STEP);
    for (const int sample : {100, 1000, 5000}) {
        synth.seek(sample);
        const Samples resumed = render(synth, 50);
        for (int i = 0; i < 50; ++i)
            EXPECT_NEAR(resumed[i], played[sample + i], 5) << sample;
    }
    // The first is where the gate closes, the second lies in the rest. Neither brings back a
    // release, so silence lasts until 72 starts at step 8.
    for (const int sample : {9646, 5 * STEP}) {
        synth.seek(sample);
        EXPECT_THAT(render(synth, 8 * STEP - sample), Each(0));
        EXPECT_NE(render(synth, 8).back(), 0);
    }
    synth.seek(INT64_MAX);
    EXPECT_EQ(synth.position(), synth.length());
    EXPECT_THAT(render(synth, 100), Each(0));
    synth.seek(-5);
    EXPECT_EQ(synth.position(), 0);
}

TEST(Synth, LoudPartsClip) {
    constexpr Instrument FULL{Wave::Shape::TRIANGLE, 0, 0, 100, 0, 100};
    // With no attack, the triangle starts at its lowest point. Three parts would sum to -33564,
    // which is held at -32768.
    for (const auto& [parts, lowest] : {std::pair{1, -11188}, {3, -32768}}) {
        Synth synth = loaded(song_of(std::vector(parts, Notation::melody(FULL, "A4"))));
        EXPECT_EQ(render(synth, 1)[0], lowest);
    }
}

TEST(Notation, ReadsNotesAndStickyLengths) {
    // A length stays until another is given, but an octave doesn't: the bare C is 12, in octave 0,
    // yet lasts 8 steps like the notes before it.
    EXPECT_THAT(Notation::melody(Songs::LEAD, "  C4 F#4:2 Gb4: R B#4:8:3 Bb3 C ").notes,
                ElementsAreArray<Note>({{60, 4}, {66, 2}, {66, 2}, {std::nullopt, 2}, {72, 8}, {58, 8}, {12, 8}}));
    EXPECT_THAT(Notation::walking_bass(Songs::BASS, "C3", 5, 2).notes,
                ElementsAreArray<Note>({{std::nullopt, 2}, {48, 4}, {55, 4}, {60, 4}, {55, 4}, {48, 4}}));
}

TEST(Notation, RefusesWhatCannotBePlayed) {
    for (const char* text : {"c4", "H4", "R4", ":4", "::", "G#9", "C4:0", "C4:-1", "C4:99999999999"})
        EXPECT_THROW(Notation::melody(Songs::LEAD, text), ArgumentError) << text;
    // G9 is 127, the highest pitch, so the fifth above it can't be played.
    EXPECT_THROW(Notation::walking_bass(Songs::BASS, "G9", 2), ArgumentError);
}

TEST(Songs, EveryPartLastsAsLongAsItsSong) {
    const struct {
        int steps;
        std::vector<size_t> notes;
    } cases[] = {{256, {62, 64}}, {364, {70, 91}},     {134, {111, 69}},        {192, {64, 48}},
                 {192, {42, 48}}, {272, {57, 50, 33}}, {240, {25, 20, 39, 39}}, {328, {127, 161}}};
    // Must stop the test on a mismatch, as the loop indexes the songs by the number of cases.
    ASSERT_EQ(Songs::all().size(), std::size(cases));
    for (size_t index = 0; index < std::size(cases); ++index) {
        const Song& song = Songs::all()[index];
        std::vector<size_t> notes;
        for (const Part& part : song.parts) {
            EXPECT_EQ(part.steps(), cases[index].steps) << song.title;
            notes.push_back(part.notes.size());
        }
        EXPECT_EQ(notes, cases[index].notes) << song.title;
    }
}

} // namespace
