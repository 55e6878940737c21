#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "lib/platform/dma_buffer.h"

// The one way to play sound: mono samples go into a ring of stereo DMA buffers, a buffer at a time. No interrupt is
// used; the progress is looked up when somebody asks.
//
// As an object of its own it is the absent card, which plays nothing but keeps time by the clock, so that a player
// need not know the difference.
class SoundCard {
public:
    static constexpr int BUFFERS = 32, CARD_FRAMES_PER_BUFFER = 1024, FRAME_BYTES = 4;
    static constexpr int BUFFER_BYTES = CARD_FRAMES_PER_BUFFER * FRAME_BYTES, RING_BYTES = BUFFERS * BUFFER_BYTES;
    static constexpr int PREFILL_BUFFERS = 3, LEAD_TENTHS = 7, SILENT_RATE = 22050, FULL_GAIN = 256;

    // Whoever plays on the card, and has to give way to the next player.
    class Owner {
    public:
        virtual ~Owner() = default;
        virtual void pause() = 0;
    };

    // Probes the machine: AC97, else HD Audio, else the absent card.
    static std::unique_ptr<SoundCard> choose();
    // The system's card, chosen on first use.
    static SoundCard& shared();

    SoundCard() : SoundCard(std::nullopt, SILENT_RATE) {}
    SoundCard(const SoundCard&) = delete;
    virtual ~SoundCard() = default;

    bool present() const { return ring_.has_value(); }
    virtual std::string description() const { return "No sound card"; }
    // What callers render. A fast card plays each sample twice, which halves their work.
    int sample_rate() const { return card_rate_ / repeat_; }
    int samples_per_buffer() const { return CARD_FRAMES_PER_BUFFER / repeat_; }

    std::shared_ptr<Owner> owner() const { return owner_.lock(); }
    void set_owner(std::weak_ptr<Owner> owner) { owner_ = std::move(owner); }
    int volume_percent() const { return volume_percent_; }
    void set_volume_percent(int percent);

    // Falls silent and forgets what was queued.
    void reset();
    // Whether the queue is shorter than the lead that carries the sound over a slow frame.
    bool wants_samples();
    // Takes samples_per_buffer() samples. The card starts once it has its prefill.
    void submit(std::span<const int16_t> samples);
    // Starts a card that will get no more than it has.
    void flush_start();

    // The one that plays now included.
    int queued_buffers();
    // Submitted and not yet heard.
    int pending_samples();
    // The buffer that plays now, as it was submitted.
    std::span<const int16_t> playing_samples();

protected:
    SoundCard(std::optional<DmaBuffer> ring, int card_rate);

    int card_rate() const { return card_rate_; }
    DmaBuffer buffer(int index) const { return ring_->slice(index * BUFFER_BYTES, BUFFER_BYTES); }
    int64_t submitted() const { return submitted_; }
    int64_t played_frames() const { return played_frames_; }
    // Scales the samples submitted from now on, for hardware without a volume of its own.
    void set_software_gain(int gain) { software_gain_ = gain; }

private:
    virtual void apply_volume() {}
    // After a stop, the next start plays from buffer 0.
    virtual void stop_card() {}
    virtual void start_card() {}
    virtual void buffer_queued(int /*index*/) {}

    // The position is counted in frames, from the clock's idea of how many have played since the last look. A driver
    // corrects that number, or replaces the three questions that follow.
    virtual int64_t frames_since_last_look(int64_t by_clock) { return by_clock; }
    virtual void position_counted() {}
    virtual int running_queued_buffers();
    virtual int frames_left_in_current();
    virtual int playing_index();

    void start();
    void copy_to_buffer(std::span<const int16_t> samples, const DmaBuffer& destination) const;
    std::span<int16_t> recent(int index);

    std::optional<DmaBuffer> ring_;
    int card_rate_;
    int repeat_;
    std::vector<int16_t> recent_;
    std::weak_ptr<Owner> owner_;
    int volume_percent_ = 80;
    int software_gain_ = FULL_GAIN;

    // All since the last reset.
    bool running_ = false;
    int64_t submitted_ = 0;
    int64_t played_frames_ = 0;
    Ticks clock_at_ = 0;
};
