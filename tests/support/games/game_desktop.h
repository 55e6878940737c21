#pragma once

#include <fmt/core.h>

#include "apps/games/shell/banded_board.h"
#include "apps/games/shell/start_screen.h"
#include "tests/support/desktop/test_desktop.h"

// A desktop on which the collection's games are taken past their start screen.
struct GameDesktop : TestDesktop {
    using TestDesktop::TestDesktop;

    // `mode` is the start screen's key: "1" or "2".
    template <typename Game>
    std::shared_ptr<DrawCounted<Game>> start(std::string_view mode) {
        auto game = open<DrawCounted<Game>>();
        press(mode);
        skip(StartScreen::FADE_OUT_TICKS);
        skip(StartScreen::SCREEN_FADE_IN_TICKS);
        return game;
    }

    // For a game that repaints only what has changed: the first pixel that a full repaint would set otherwise.
    std::string leftover_pixel(App& game) {
        Canvas whole(game.client_size());
        game.resized(game.client_size());
        game.draw(whole);
        return first_difference(game.window()->canvas(), whole);
    }

    // What is wrong with a game of a header, a board and a footer as it is drawn now: what the layout's boxes show, and
    // a status line that reaches into the footer's side margins.
    std::vector<std::string> banded_faults(const BandedBoard& layout, int margin) {
        std::vector<std::string> faults = layout_faults();
        for (const Rect end : {layout.footer.left_strip(margin), layout.footer.right_strip(margin)})
            if (count_pixels(canvas(), end, Theme::WINDOW) != end.area())
                faults.push_back(fmt::format("the status line reaches into the footer's margin at x {}", end.left()));
        return faults;
    }

    void press_all(std::initializer_list<std::string_view> chords) {
        for (const std::string_view chord : chords)
            press(chord);
    }
};
