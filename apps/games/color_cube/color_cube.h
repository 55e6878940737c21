/*
 * Holds the state of the cube window: the puzzle, the focus, the control under the pointer and the
 * flash of the last turn. Keys and clicks both end in perform, by way of activate_control where
 * the focus should follow.
 */
#pragma once

#include <optional>

#include "apps/games/color_cube/color_cube_controls.h"
#include "apps/games/color_cube/color_cube_painter.h"
#include "apps/games/shell/start_screen_host.h"

// The cube puzzle's window: an unfolded cube, turned with keys or with a control for each move.
class ColorCube : public StartScreenHost {
public:
    // Divides the remaining time in glow, so it must not be zero.
    static constexpr Ticks FLASH_TICKS = 20;

    ColorCube() : StartScreenHost("Solve the scrambled cube", 1) {}

    std::string title() const override { return "Color Cube"; }
    std::string icon_glyph() const override { return "■"; }
    Color icon_color() const override { return 0xFF8B5CF6; }
    Size initial_size() const override { return {640, 560}; }

    void key(const KeyEvent& event) override;

    const ColorCubePuzzle& puzzle() const { return puzzle_; }
    int focus() const { return focus_.index(); }

private:
    // The face that was turned last lights up for a moment.
    struct Flash {
        int face;
        Ticks started_at;
    };

    // The puzzle is a member made with the window, so starting a game leaves it as it is.
    void start_game(StartScreen::Mode) override {}
    std::vector<LayoutBox> game_boxes() const override;
    std::vector<Function> game_functions() const override;
    void draw_game(Canvas& canvas) override;
    void game_key(const KeyEvent& event) override;
    void game_mouse(const MouseEvent& event) override;
    void game_tick(Ticks now) override;

    void activate_control(int control);
    void perform(int control);
    ColorCubePainter::Glow glow() const;

    ColorCubePuzzle puzzle_;
    FocusOrder focus_{ColorCubeControls::CONTROL_COUNT};
    std::optional<int> hot_control_;
    // Empty while no face is lit, which also tells game_tick that there is nothing to redraw.
    std::optional<Flash> flash_;
};
