#pragma once

#include "apps/music/music_layout.h"
#include "apps/music/music_player.h"
#include "lib/gfx/canvas.h"

// What the pointer is doing in the music window.
struct MusicPointer {
    static constexpr int SCRUB_STEPS = 1000;

    int64_t scrubbed_sample(int64_t length) const { return length * scrub.value() / SCRUB_STEPS; }

    std::optional<MusicLayout::Control> hot, pressed;
    std::optional<int> hot_row;
    // How far into the song the progress bar is held.
    std::optional<int> scrub;
};

// Draws the moving parts of the music window over its backdrop: spectrum, progress and controls.
class MusicPainter {
public:
    MusicPainter(Canvas& canvas, const MusicLayout& layout, const MusicPlayer& player, const MusicPointer& pointer)
        : canvas_(canvas), layout_(layout), player_(player), pointer_(pointer) {}

    void draw();

private:
    using Control = MusicLayout::Control;

    void draw_spectrum(Rect area);
    void draw_progress();
    void draw_round_button(Control button, int radius, Color base);
    void draw_play_button();
    void draw_skip_button(Control button, int direction);
    void draw_volume(Rect track);
    void draw_order(Rect chip);
    // Answers where the knob belongs.
    Point draw_track(Rect track, int filled, Color color);
    bool active(Control control) const { return pointer_.hot == control || pointer_.pressed == control; }

    Canvas& canvas_;
    const MusicLayout& layout_;
    const MusicPlayer& player_;
    const MusicPointer& pointer_;
};
