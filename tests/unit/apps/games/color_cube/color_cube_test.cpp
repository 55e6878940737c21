/*
 * Opens the cube program on a simulated desktop, plays it by keys and clicks, and checks the
 * puzzle, the status text, the focus and single pixels. The fixture first passes the start screen,
 * so each window test begins with a solved cube. Controls 0 to 17 carry the index of the turn they
 * make, and a letter key moves the focus to its turn, which ties keys, clicks and focus together.
 * The layout is also tested alone, by window size.
 */
#include <gtest/gtest.h>

#include "apps/games/color_cube/color_cube.h"
#include "apps/games/color_cube/color_cube_art.h"
#include "apps/games/color_cube/cube_notation.h"
#include "apps/games/color_cube/cube_random.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/pictures/pictures.h"

namespace {

TEST(ColorCubeLayout, EachSizeClassPlacesTheNetAndTheSidebar) {
    // Widths 360 and 359 fall on the two sides of a class boundary: one pixel less takes the cells
    // from 2 to 14 pixels.
    const struct {
        Size client;
        Rect first_cell;
        int sidebar_w;
    } cases[] = {
        {{640, 560}, Rect::at(46, 80, 30, 30), 180},     {{200, 120}, Rect::at(82, 22, 3, 3), 0},
        {{360, 300}, Rect::at(168, 76, 2, 2), 0},        {{359, 300}, Rect::at(95, 38, 14, 14), 0},
        {{1600, 1000}, Rect::at(307, 147, 64, 64), 210},
    };
    for (const auto& [client, first_cell, sidebar_w] : cases) {
        EXPECT_EQ(ColorCubeLayout(client).cell_rect({0, 0}), first_cell) << client;
        EXPECT_EQ(ColorCubeLayout(client).sidebar().width(), sidebar_w) << client;
    }
}

TEST(ColorCubeLayout, ControlsAreHitWhereTheyLie) {
    const ColorCubeLayout full({640, 560}), tiny({200, 120});
    EXPECT_EQ(full.sidebar(), Rect::at(444, 76, 180, 278));
    EXPECT_EQ(full.control_rect(17), Rect::at(526, 488, 96, 28));
    EXPECT_EQ(full.control_rect(19), Rect::at(324, 362, 300, 30));
    EXPECT_EQ(tiny.control_rect(0), Rect::at(3, 70, 30, 15)) << "as high as its label";
    EXPECT_EQ(tiny.control_rect(19), Rect::at(96, 54, 92, 15)) << "clear of the grip";
    EXPECT_EQ(full.control_at({111, 420}), 0);
    EXPECT_EQ(full.control_at({112, 420}), std::nullopt);
    EXPECT_EQ(full.control_at({16, 454}), 1);
}

class ColorCubeWindow : public testing::Test {
protected:
    ColorCubeWindow() {
        // The start screen takes these keys, so the u turns no face.
        desktop.type("us\n");
        desktop.skip(StartScreen::FADE_OUT_TICKS);
        desktop.skip(StartScreen::SCREEN_FADE_IN_TICKS);
    }

    std::string history() const { return CubeNotation::format(app->puzzle().history()); }
    std::string status() const {
        Canvas canvas(app->client_size());
        return ColorCubePainter(canvas, app->puzzle(), {}).status_text();
    }
    ColorCubeLayout layout() const { return ColorCubeLayout(app->client_size()); }

    TestDesktop desktop;
    std::shared_ptr<ColorCube> app = desktop.open<ColorCube>();
};

TEST_F(ColorCubeWindow, KeysTurnFacesAndTheStatusFollows) {
    EXPECT_EQ(status(), "Solved!");
    desktop.press("shift+r");
    EXPECT_EQ(status(), "Scrambled • 1 move • Last: R'");
    // Ctrl+u must do nothing, shift wins over alt in L', and enter repeats B, which the b key has
    // left in focus.
    for (const char* chord : {"alt+f", "ctrl+u", "d", "shift+alt+l", "b", "enter"})
        desktop.press(chord);
    EXPECT_EQ(history(), "R' F2 D L' B B");

    // Sixteen rounds of four u turns and one round of r bring the cube back to solved. One more u
    // makes 69 turns, but the history holds 64, and the narrow window leaves out the last turn.
    desktop.type("n" + std::string(64, 'u') + "rrrr");
    EXPECT_EQ(status(), "Solved! • Last: R");
    desktop.type("u");
    desktop.resize({359, 300});
    EXPECT_EQ(status(), "Scrambled • 64 moves");
}

TEST_F(ColorCubeWindow, ScramblesCountOnPastAReset) {
    desktop.type("dsns");
    // The second scramble uses seed 2 although n came between the two, and its own moves do not
    // count as the player's.
    EXPECT_EQ(app->puzzle().cube(), CubeRandom::from_scramble(2, 25).cube);
    EXPECT_EQ(status(), "Scrambled • 0 moves");
    EXPECT_EQ(app->focus(), 9);

    const auto scramble = app->puzzle().scramble();
    // Undoes the scramble from its last turn to its first, by clicking the control of each
    // inverse.
    for (auto move = scramble.rbegin(); move != scramble.rend(); ++move)
        desktop.click(layout().control_rect(move->inverse().index()).center());
    EXPECT_TRUE(app->puzzle().cube().solved());
    desktop.click(layout().control_rect(ColorCubeControls::RESET_CONTROL).center());
    EXPECT_TRUE(app->puzzle().scramble().empty());
}

TEST_F(ColorCubeWindow, TheFocusWalksRoundTheControls) {
    // A step sideways is a column of three controls, so left from 0 goes round to 15. Tab goes by
    // number, from 19 on to 0.
    const std::pair<const char*, int> walk[] = {{"left", 15}, {"right", 0},      {"up", 2},    {"up", 1},
                                                {"right", 4}, {"down", 5},       {"down", 18}, {"left", 19},
                                                {"tab", 0},   {"shift+tab", 19}, {"down", 2}};
    for (const auto& [chord, focus] : walk) {
        desktop.press(chord);
        EXPECT_EQ(app->focus(), focus) << chord;
    }
}

// A face's tag is as high as its letter, so a net too small for that has none, rather than letters drawn over the
// stickers next to them.
TEST_F(ColorCubeWindow, FacesAreTaggedOnlyWhereTheLetterFits) {
    const Point tag_of_up{2, 0}, tag_of_down{2, 6};
    for (const auto& [size, tagged] :
         {std::pair{Size{640, 560}, true}, {Size{640, 400}, false}, {Size{260, 180}, false}}) {
        desktop.resize(size);
        EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{}) << size;
        for (const Point cell : {tag_of_up, tag_of_down}) {
            const Rect free = layout().cell_rect(cell);
            EXPECT_EQ(count_pixels(desktop.canvas(), free, Theme::WINDOW) < free.area(), tagged) << size;
        }
        for (int face = 0; face < 6; ++face)
            EXPECT_EQ(layout().face_tag(face).has_value(), tagged) << size;
    }
}

TEST_F(ColorCubeWindow, TheTurnedFaceFlashesAndTheNetShowsTheTurn) {
    // The centre sticker stays in place when its face turns, so a change there is the flash alone,
    // which falls from 96 to 48 parts of white in 256 within ten ticks.
    const Point front = layout().cell_rect({4, 4}).center(), right_of_top = layout().cell_rect({5, 1}).center();
    const Color green = ColorCubeArt::sticker_color(CubeColor::F);
    desktop.press("f");
    EXPECT_EQ(desktop.pixel(front), Gfx::mix256(green, Gfx::WHITE, 96));
    desktop.skip(10);
    EXPECT_EQ(desktop.pixel(front), Gfx::mix256(green, Gfx::WHITE, 48));
    desktop.skip(50);
    EXPECT_EQ(desktop.pixel(front), green);

    desktop.type("nr");
    // R carries the front's right column to the top, and the top face does not flash, so the green
    // is unmixed.
    EXPECT_EQ(desktop.pixel(right_of_top), green);
}

} // namespace
