/*
 * Keeps a ring of sound buffers filled and works out from the clock how much of it has been
 * played. submit() copies samples into the next slot and starts the card at the prefill;
 * wants_samples() tells the player when to bring more. Two running totals, buffers submitted and
 * frames played, give the queue length and the current slot. They move on only in submit() and
 * when the queue is asked about, and reset() returns both to 0.
 */
#include "lib/sound/sound_card.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/platform/port.h"
#include "lib/sound/ac97.h"
#include "lib/sound/hd_audio.h"

namespace {

constexpr int FAST_RATE = 44100, GAIN_BITS = 8;

} // namespace

std::unique_ptr<SoundCard> SoundCard::choose() {
    for (const auto probe : {AC97::probe, HDAudio::probe}) {
        if (auto card = probe()) {
            // These virtual calls wait until the card is complete, because from the base
            // constructor they would not reach a driver's override.
            card->apply_volume();
            card->reset();
            return card;
        }
    }
    return std::make_unique<SoundCard>();
}

SoundCard& SoundCard::shared() {
    static const auto card = choose();
    return *card;
}

// At 48000 Hz each sample is played twice, so callers render 24000 a second and 512 to a buffer.
// At 22050 Hz a buffer takes 1024.
SoundCard::SoundCard(std::optional<DmaBuffer> ring, int card_rate)
    : ring_(ring),
      card_rate_(card_rate),
      repeat_(card_rate >= FAST_RATE ? 2 : 1),
      recent_(BUFFERS * samples_per_buffer()) {}

void SoundCard::set_volume_percent(int percent) {
    volume_percent_ = std::clamp(percent, 0, 100);
    apply_volume();
}

void SoundCard::reset() {
    stop_card();
    running_ = false;
    submitted_ = played_frames_ = 0;
}

bool SoundCard::wants_samples() {
    // Short of the whole ring, so that a new buffer never lands on the one being played.
    const int lead = std::min(card_rate_ * LEAD_TENTHS / 10 / CARD_FRAMES_PER_BUFFER + 1, BUFFERS - 2);
    // At 22050 Hz the lead is 16 buffers. At 48000 Hz it would be 33, and the ring limits it to
    // 30.
    return queued_buffers() < lead;
}

void SoundCard::submit(std::span<const int16_t> samples) {
    if (count_of(samples) != samples_per_buffer())
        throw ArgumentError("a buffer takes {} samples, not {}", samples_per_buffer(), samples.size());
    // The count runs on and only the slot wraps: the 33rd buffer lands in slot 0 again.
    const int index = submitted_++ % BUFFERS;
    std::ranges::copy(samples, recent(index).begin());
    if (present())
        copy_to_buffer(samples, buffer(index));
    buffer_queued(index);
    if (submitted_ >= PREFILL_BUFFERS)
        start();
}

void SoundCard::copy_to_buffer(std::span<const int16_t> samples, const DmaBuffer& destination) const {
    auto* frames = reinterpret_cast<volatile uint32_t*>(destination.address());
    for (const int16_t sample : samples) {
        // A gain of 128 turns -1000 into -500. The cast drops the sign extension, which would
        // otherwise overwrite the other channel's half of the frame.
        const uint32_t level = static_cast<uint16_t>(sample * software_gain_ >> GAIN_BITS);
        for (int copy = 0; copy < repeat_; ++copy)
            *frames++ = level << 16 | level;
    }
}

// A sound shorter than the prefill would otherwise wait in the ring without ever starting.
void SoundCard::flush_start() {
    if (submitted_ > 0)
        start();
}

void SoundCard::start() {
    if (std::exchange(running_, true))
        return;
    // Counting begins here, so time spent filling the ring is not taken for playing time.
    clock_at_ = Port::ticks();
    start_card();
}

int SoundCard::queued_buffers() {
    return running_ ? running_queued_buffers() : submitted_;
}

int SoundCard::pending_samples() {
    // This comes first because it also brings the played position up to date, which the frames
    // left depend on.
    const int queued = queued_buffers();
    if (queued == 0)
        return 0;
    const int current = running_ ? frames_left_in_current() : CARD_FRAMES_PER_BUFFER;
    // With 3 buffers queued, 100 frames left in the current one and each sample doubled, (2048 +
    // 100) / 2 = 1074 samples remain.
    return ((queued - 1) * CARD_FRAMES_PER_BUFFER + current) / repeat_;
}

std::span<const int16_t> SoundCard::playing_samples() {
    return recent(playing_index());
}

std::span<int16_t> SoundCard::recent(int index) {
    return std::span(recent_).subspan(index * samples_per_buffer(), samples_per_buffer());
}

int SoundCard::running_queued_buffers() {
    const Ticks now = Port::ticks();
    const int64_t by_clock = (now - std::exchange(clock_at_, now)) * card_rate_ / TICKS_PER_SECOND;
    // The clock runs on when the player falls behind. The limit stops the position at the end of
    // what was submitted, so the queue reads 0 and not less.
    played_frames_ = std::min(played_frames_ + frames_since_last_look(by_clock), submitted_ * CARD_FRAMES_PER_BUFFER);
    position_counted();
    return submitted_ - played_frames_ / CARD_FRAMES_PER_BUFFER;
}

int SoundCard::frames_left_in_current() {
    return CARD_FRAMES_PER_BUFFER - played_frames_ % CARD_FRAMES_PER_BUFFER;
}

int SoundCard::playing_index() {
    return played_frames_ / CARD_FRAMES_PER_BUFFER % BUFFERS;
}
