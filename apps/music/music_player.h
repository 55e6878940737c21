#pragma once

#include <functional>

#include "apps/music/spectrum.h"
#include "lib/base/dice.h"
#include "lib/sched/task.h"
#include "lib/sound/sound_card.h"
#include "lib/synth/synth.h"

// Plays the song book. While it plays it owns the sound card, and its task "music" keeps the card fed. Both know it
// only by a weak pointer, so it may go away at any time. Positions count samples.
class MusicPlayer final : public SoundCard::Owner, public std::enable_shared_from_this<MusicPlayer> {
public:
    static constexpr Ticks REDRAW_TICKS = 8;
    static constexpr int SKIP_BACK_SECONDS = 3, STEP_SECONDS = 5;

    enum class Order { REPEAT_ALL, REPEAT_ONE, SHUFFLE };
    enum class Change { STATE, SONG };

    static int song_count();

    // It reports every change of what a window would show.
    MusicPlayer(SoundCard& card, std::function<void(Change)> changed);
    ~MusicPlayer() override;

    const SoundCard& card() const { return card_; }
    const Spectrum& spectrum() const { return spectrum_; }
    bool playing() const { return playing_; }
    Order order() const { return order_; }
    // As in "Repeat one".
    std::string_view order_label() const;
    int song_index() const { return song_index_; }
    const Song& song() const;
    int64_t length() const { return synth_.length(); }
    // What the listener hears now, which lies behind what has been rendered.
    int64_t elapsed_samples() const;

    void play();
    void pause() override;
    void toggle_play() { playing_ ? pause() : play(); }
    void seek_to(int64_t sample);
    // STEP_SECONDS on (1) or back (-1) in the song, no further than its ends.
    void step(int direction);

    // From its top; the index wraps around. A player that was playing goes on.
    void choose_song(int index);
    void next_song() { choose_song(song_index_ + 1); }
    // Restarts the current song, unless it has only just begun.
    void previous_song();
    void next_order();

    // The card's, which all players share.
    int volume() const { return card_.volume_percent(); }
    void set_volume(int percent);

    // Moves the spectrum, every so often.
    void tick();

private:
    static void run_sound_task(const std::weak_ptr<MusicPlayer>& weak);
    bool step_sound_task();
    void feed_sound_card();
    int following_song();
    void release_card();

    SoundCard& card_;
    std::function<void(Change)> changed_;
    Synth synth_;
    Spectrum spectrum_;
    std::vector<int16_t> samples_;
    Dice shuffle_;
    Order order_ = Order::REPEAT_ALL;
    int song_index_ = 0;
    bool playing_ = false;
    int64_t resume_at_ = 0;
    Pid sound_task_ = 0;
    Ticks redraw_at_ = 0;
};
