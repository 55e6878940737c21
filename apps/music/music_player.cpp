/*
 * Renders songs with the synth into the card's buffers from a task of its own. play() takes the
 * card over and starts the task unless it is still alive; the task then feeds the card until
 * playing_ goes false or a step fails, and moves on when a song has run out. A stopped player
 * keeps its place in resume_at_, a playing one derives it from synth and card. play() hands out
 * weak_from_this(), so a shared_ptr has to hold the player.
 */
#include "apps/music/music_player.h"

#include <algorithm>

#include "lib/base/scope_exit.h"
#include "lib/desktop/wm.h"
#include "lib/platform/port.h"
#include "lib/platform/serial.h"
#include "lib/sched/scheduler.h"
#include "lib/synth/songs.h"
#include "lib/system/velmar.h"

std::string_view MusicPlayer::order_label() const {
    constexpr std::string_view LABELS[] = {"Repeat all", "Repeat one", "Shuffle"};
    return LABELS[ordinal(order_)];
}

int MusicPlayer::song_count() {
    return count_of(Songs::all());
}

MusicPlayer::MusicPlayer(SoundCard& card, std::function<void(Change)> changed)
    : card_(card),
      changed_(std::move(changed)),
      synth_(card.sample_rate()),
      spectrum_(card.sample_rate()),
      samples_(card.samples_per_buffer()),
      shuffle_(Port::ticks() + 1) {
    synth_.load(song());
}

MusicPlayer::~MusicPlayer() {
    // A stopped player leaves the card alone, as another may own it by now. pause() is not used
    // here because it would report a change.
    if (playing_)
        release_card();
}

const Song& MusicPlayer::song() const {
    return Songs::all()[song_index_];
}

int64_t MusicPlayer::elapsed_samples() const {
    // With the synth at 100,000 and 8,192 samples still pending, the listener is at 91,808.
    return playing_ ? std::clamp<int64_t>(synth_.position() - card_.pending_samples(), 0, length()) : resume_at_;
}

void MusicPlayer::play() {
    // The former owner must pause before the card is taken: its pause() reads the pending samples,
    // then resets the card and clears the owner.
    if (const auto owner = card_.owner(); owner && owner.get() != this)
        owner->pause();
    card_.set_owner(weak_from_this());
    card_.reset();
    synth_.seek(resume_at_);
    playing_ = true;
    redraw_at_ = 0;
    if (!Velmar::sched().alive(sound_task_))
        sound_task_ = Velmar::sched().spawn("music", [weak = weak_from_this()] { run_sound_task(weak); });
    changed_(Change::STATE);
}

void MusicPlayer::pause() {
    if (!playing_)
        return;
    // This must come first, since elapsed_samples() depends on playing_ and on the card's pending
    // samples.
    resume_at_ = elapsed_samples();
    playing_ = false;
    release_card();
    changed_(Change::STATE);
}

void MusicPlayer::release_card() {
    card_.reset();
    card_.set_owner({});
}

void MusicPlayer::seek_to(int64_t sample) {
    resume_at_ = std::clamp<int64_t>(sample, 0, length());
    // play() starts again from resume_at_, and the living task goes on.
    if (playing_)
        play();
    changed_(Change::STATE);
}

void MusicPlayer::choose_song(int index) {
    song_index_ = floor_mod(index, song_count());
    // Loaded before seek_to(), which clamps to the new song's length.
    synth_.load(song());
    spectrum_.clear();
    seek_to(0);
    changed_(Change::SONG);
}

void MusicPlayer::previous_song() {
    if (elapsed_samples() > SKIP_BACK_SECONDS * synth_.sample_rate())
        seek_to(0);
    else
        choose_song(song_index_ - 1);
}

void MusicPlayer::step(int direction) {
    seek_to(elapsed_samples() + int64_t{direction} * STEP_SECONDS * synth_.sample_rate());
}

void MusicPlayer::next_order() {
    order_ = order_ == Order::SHUFFLE ? Order::REPEAT_ALL : static_cast<Order>(ordinal(order_) + 1);
    changed_(Change::STATE);
}

void MusicPlayer::set_volume(int percent) {
    card_.set_volume_percent(percent);
    changed_(Change::STATE);
}

void MusicPlayer::tick() {
    // After a pause the spectrum keeps moving until it has come to rest.
    if (Port::ticks() < redraw_at_ || (!playing_ && !spectrum_.moving()))
        return;
    redraw_at_ = Port::ticks() + REDRAW_TICKS;
    // A task that is killed before its first step has nothing to unwind.
    if (playing_ && !Velmar::sched().alive(sound_task_))
        return pause();
    if (playing_)
        spectrum_.measure(card_.playing_samples());
    else
        spectrum_.decay();
    changed_(Change::STATE);
}

void MusicPlayer::run_sound_task(const std::weak_ptr<MusicPlayer>& weak) {
    // However the task ends, the card must not be left without a feeder: some would play their ring for ever.
    const ScopeExit fall_silent([&] {
        if (const auto player = weak.lock())
            player->pause();
    });
    // The lock lasts for one step and is gone before the yield, so a waiting task does not keep
    // the player alive.
    while (!weak.expired() && weak.lock()->step_sound_task())
        Fiber::yield();
}

// Answers whether the task goes on.
bool MusicPlayer::step_sound_task() {
    if (!playing_)
        return false;
    const auto failure = attempt([&] {
        feed_sound_card();
        // Waiting for the queue to empty lets the song's end be heard, because choose_song()
        // resets the card through play().
        if (synth_.finished() && card_.queued_buffers() == 0)
            choose_song(following_song());
    });
    if (failure) {
        Serial::log("music: {}", failure->describe());
        Velmar::wm().notify("Music stopped: " + failure->message());
    }
    return !failure;
}

// The whole lead is filled at once, because the next step may be a slow frame away.
void MusicPlayer::feed_sound_card() {
    while (!synth_.finished() && card_.wants_samples()) {
        synth_.render(samples_);
        card_.submit(samples_);
    }
    if (synth_.finished())
        card_.flush_start();
}

int MusicPlayer::following_song() {
    switch (order_) {
    case Order::REPEAT_ONE: return song_index_;
    // Provided the roll stays below its argument, this cannot pick the same song again. With 8
    // songs, song 5 and a roll of 4 give 10, which choose_song() wraps to 2.
    case Order::SHUFFLE: return song_index_ + 1 + shuffle_.roll(song_count() - 1);
    default: return song_index_ + 1;
    }
}
