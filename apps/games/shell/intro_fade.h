#pragma once

#include <optional>

#include "apps/games/shell/fade.h"

// The clock of a window's intro, in which the gem grows in and the other elements fade in one after another.
// It starts when it is first used.
class IntroFade {
public:
    // When one element begins to fade in, and for how many ticks.
    struct Stage {
        int delay;
        int duration;

        constexpr int end() const { return delay + duration; }
    };

    // The intro lasts until its last stage has ended and the gem is whole.
    explicit IntroFade(Stage last) : total_(std::max(last.end(), GEM.end())) {}

    // Whether the window must be drawn again: while the intro runs, and once more to show it finished.
    bool tick(Ticks now);

    int progress(Stage stage, Ticks now);
    // Hides as much of an element that has just been drawn as has not faded in yet.
    void cover(Canvas& canvas, Rect element, Stage stage, Ticks now);
    void draw_gem(Canvas& canvas, Rect square, Ticks now);

private:
    static constexpr Stage GEM{0, 50};
    static constexpr int MIN_SCALE = 48; // percent

    Ticks elapsed(Ticks now);

    int total_;
    std::optional<Ticks> started_at_;
    bool done_ = false;
};
