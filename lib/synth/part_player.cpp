/*
 * Turns a part's steps into samples, then drives the voice from one change to the next: a note's
 * start, its gate, its end. The index and the offset say where the player is, and enter_note()
 * keeps the offset below the current note's length until the part is over.
 */
#include "lib/synth/part_player.h"

#include <algorithm>

#include "lib/base/numbers.h"

// For A4 at 48000 Hz this is 440 * 2^24 / 48000, rounded to 153791.
uint32_t PartPlayer::note_increment(int pitch, int sample_rate) {
    constexpr int A4 = 69;
    const double hertz = 440.0 * std::pow(2.0, (pitch - A4) / 12.0);
    return round_to_int(hertz * (1 << Voice::PHASE_BITS) / sample_rate);
}

PartPlayer::PartPlayer(const Part& part, int samples_per_step, int sample_rate) : voice_(part.instrument, sample_rate) {
    for (const auto& [pitch, steps] : part.notes)
        notes_.push_back({.increment = pitch ? std::optional(note_increment(*pitch, sample_rate)) : std::nullopt,
                          .length = int64_t{steps} * samples_per_step});
    seek(0);
}

void PartPlayer::seek(int64_t sample) {
    voice_.silence();
    index_ = 0;
    offset_ = sample;
    enter_note();
}

// Moves on to the note in which the offset lies. In a rest, or past a gate, the voice goes on with what it was doing.
void PartPlayer::enter_note() {
    while (!over() && offset_ >= notes_[index_].length)
        offset_ -= notes_[index_++].length;
    // A rest has its gate at 0 and so returns here, which is why the increment can be read below.
    if (over() || offset_ >= notes_[index_].gate())
        return;
    if (offset_ == 0)
        voice_.note_on(*notes_[index_].increment);
    else
        voice_.note_resumed(*notes_[index_].increment, offset_);
}

void PartPlayer::add_to(std::span<int32_t> mix) {
    while (!mix.empty() && !over()) {
        const int64_t count = std::min(until_change(), std::ssize(mix));
        voice_.add_to(mix.first(count));
        advance(count);
        mix = mix.subspan(count);
    }
    // After the last note, its release rings out.
    voice_.add_to(mix);
}

int64_t PartPlayer::until_change() const {
    const Note& note = notes_[index_];
    return (offset_ < note.gate() ? note.gate() : note.length) - offset_;
}

void PartPlayer::advance(int64_t count) {
    // The count never exceeds until_change(), so the offset lands exactly on a gate or an end and
    // equality is enough to notice it.
    offset_ += count;
    if (offset_ == notes_[index_].gate())
        voice_.note_off();
    else if (offset_ == notes_[index_].length)
        enter_note();
}
