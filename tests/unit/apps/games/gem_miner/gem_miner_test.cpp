#include <gtest/gtest.h>

#include "apps/games/gem_miner/gem_miner.h"
#include "apps/games/gem_miner/gem_miner_painter.h"
#include "tests/support/games/game_desktop.h"

namespace {

using enum GemField::State;
using enum GemDig::Phase;

constexpr const char* BEST_FILE = "gem-miner.best";

template <typename Condition>
std::vector<int> cells_where(const GemField& field, Condition condition) {
    std::vector<int> cells;
    for (int cell = 0; cell < field.cells(); ++cell)
        if (condition(cell))
            cells.push_back(cell);
    return cells;
}

std::vector<int> gems_in(const GemField& field) {
    return cells_where(field, [&](int cell) { return field.has_gem(cell); });
}

TEST(GemField, TheFirstDigIsSafeAndTheNumbersMatchTheGems) {
    for (const auto& [name, columns, rows, gem_count] : GemDig::SIZES) {
        Dice dice(columns);
        for (int first = 0; first < columns * rows; ++first) {
            SCOPED_TRACE(testing::Message() << name << " from " << first);
            GemField field(columns, rows, gem_count);
            field.dig(first, dice);
            const std::vector<int> gems = gems_in(field);
            ASSERT_EQ(count_of(gems), gem_count);
            ASSERT_EQ(field.state(first), OPEN);
            ASSERT_EQ(field.touching(first), 0);

            for (int cell = 0; cell < field.cells(); ++cell) {
                int touching = 0;
                for (const int gem : gems)
                    touching += std::max(std::abs(gem % columns - cell % columns),
                                         std::abs(gem / columns - cell / columns)) == 1;
                ASSERT_EQ(field.touching(cell), touching);
                const bool borders_clearing = std::ranges::any_of(field.neighbours(cell), [&](int other) {
                    return field.state(other) == OPEN && field.touching(other) == 0;
                });
                ASSERT_EQ(field.state(cell) == OPEN, borders_clearing || cell == first);
            }
        }
    }
}

TEST(GemField, AStakeStopsThePickAndTheClearing) {
    Dice dice(1);
    GemField field(5, 1, 0);
    field.toggle_stake(2);
    field.dig(2, dice);
    field.dig(0, dice);
    field.toggle_stake(0);
    EXPECT_EQ(field.take_changes(), (std::vector{2, 0, 1}));
    field.dig(4, dice);
    EXPECT_FALSE(field.cleared());
    field.toggle_stake(2);
    field.dig(2, dice);
    EXPECT_TRUE(field.cleared());
    EXPECT_EQ(field.stakes(), 0);
}

TEST(GemField, DiggingAroundANumberTrustsItsStakes) {
    Dice dice(3);
    GemField dug(18, 12, 40);
    dug.dig(100, dice);
    const auto hidden_around = [&](int cell, bool gem) {
        std::vector<int> around = dug.neighbours(cell);
        std::erase_if(around, [&](int other) { return dug.state(other) != HIDDEN || dug.has_gem(other) != gem; });
        return around;
    };
    const int one =
        cells_where(dug, [&](int cell) {
            return dug.state(cell) == OPEN && dug.touching(cell) == 1 && hidden_around(cell, false).size() >= 2;
        }).at(0);
    const int gem = hidden_around(one, true).at(0);
    const std::vector<int> safe = hidden_around(one, false);

    GemField unstaked = dug, right = dug, wrong = dug;
    right.toggle_stake(gem);
    wrong.toggle_stake(safe[0]);
    for (GemField* field : {&unstaked, &right, &wrong})
        field->dig_around(one, dice);
    EXPECT_EQ(unstaked.state(safe[1]), HIDDEN);
    EXPECT_EQ(right.state(safe[0]), OPEN);
    EXPECT_FALSE(right.struck_cell());
    EXPECT_EQ(wrong.struck_cell(), gem);
    EXPECT_EQ(wrong.state(gem), HIDDEN);
    EXPECT_EQ(wrong.state(safe[1]), OPEN);
}

struct GemMinerTest : testing::Test, GameDesktop {
    const GemField& field() const { return game->current_dig().field(); }
    void click_cell(int cell, MouseButton button = MouseButton::LEFT) {
        click(game->layout().cells.rect(cell).center(), button);
    }

    void win_in(int seconds) {
        type("n ");
        skip(seconds * TICKS_PER_SECOND);
        for (int cell = 0; cell < field().cells(); ++cell)
            if (!field().has_gem(cell) && field().state(cell) == HIDDEN)
                click_cell(cell);
        ASSERT_EQ(game->current_dig().phase(), WON);
    }

    std::shared_ptr<DrawCounted<GemMiner>> game = open<DrawCounted<GemMiner>>();
};

TEST_F(GemMinerTest, KeysAndButtonsChooseTheSizeAndMoveTheCursor) {
    EXPECT_EQ(game->client_size(), (Size{644, 512}));
    EXPECT_EQ(game->layout().cells.rect(0), Rect::at(119, 65, 45, 45));
    EXPECT_EQ(game->cursor(), 40);
    click({242, 14});
    EXPECT_EQ(game->layout().cells.cell.width, 40);
    press_all({"left", "up", "right", "shift+f"});
    EXPECT_EQ(field().state(57), STAKED);
    EXPECT_EQ(game->current_dig().phase(), READY);
    click({410, 43});
    EXPECT_EQ(field().stakes(), 0);
    EXPECT_EQ(field().columns(), 14);
    type("34");
    EXPECT_EQ(game->layout().cells.bounds(), Rect::at(16, 64, 612, 408));
}

TEST_F(GemMinerTest, AStruckRubyEndsTheDigWithoutARecord) {
    press("enter");
    const std::vector<int> gems = gems_in(field());
    click_cell(gems[0]);
    click_cell(gems[1], MouseButton::RIGHT);
    skip(500);
    EXPECT_EQ(game->status(), "The pick struck a ruby. N digs again.");
    EXPECT_EQ(field().stakes(), 0);
    EXPECT_EQ(game->current_dig().seconds(), 0);
    EXPECT_GT(count_pixels(canvas(), game->layout().cells.rect(gems[1]), Theme::accent()), 20);
    EXPECT_FALSE(files().exist(BEST_FILE));
}

TEST_F(GemMinerTest, TheClockRunsOnlyWhileTheWindowHasTheFocus) {
    skip(300);
    press("space");
    EXPECT_EQ(draws_in(200, *game), 2);
    wm().focus(nullptr);
    skip(1000);
    EXPECT_EQ(game->status(), "Paused");
    wm().focus(game->window());
    frame();
    skip(100);
    EXPECT_EQ(game->current_dig().seconds(), 3);
    // A late frame is time played, as on a slow machine.
    skip(1000);
    EXPECT_EQ(game->current_dig().seconds(), 13);
    // A minimized window gets no ticks, and the time until it is shown again is time away.
    for (const bool whole_desktop : {false, true}) {
        whole_desktop ? wm().toggle_desktop() : wm().minimize(game->window());
        skip(1000);
        whole_desktop ? wm().toggle_desktop() : wm().focus(game->window());
        frame();
        EXPECT_EQ(game->current_dig().seconds(), 13);
    }
    skip(100);
    EXPECT_EQ(game->current_dig().seconds(), 14);
}

TEST_F(GemMinerTest, ANewWindowKnowsTheBestTimesOfTheFile) {
    files().write(BEST_FILE, "Small=57\nMedium=0\nLarge=312");
    const auto another = open<GemMiner>();
    EXPECT_EQ(another->best_seconds(0), 57);
    EXPECT_EQ(another->best_seconds(1), 0);
    EXPECT_EQ(another->best_seconds(2), 312);
    EXPECT_EQ(another->current_dig().seconds(), 0);
}

TEST_F(GemMinerTest, OnlyABetterTimeThanTheFilesIsSaved) {
    win_in(57);
    EXPECT_EQ(files().read(BEST_FILE), "Small=57\nMedium=0\nLarge=0");
    EXPECT_EQ(field().stakes(), 10);

    const std::string from_another_window = "Small=99\nSmall= 20s\nsmall=1\nMedium=-4\nLarge\nLarge=312\n";
    files().write(BEST_FILE, from_another_window);
    win_in(20);
    EXPECT_EQ(files().read(BEST_FILE), from_another_window);
    win_in(0);
    EXPECT_EQ(files().read(BEST_FILE), "Small=1\nMedium=0\nLarge=312");
    EXPECT_EQ(game->status(), "All 10 rubies are safe, in 0 s. Best: 1 s. N digs again.");
}

TEST_F(GemMinerTest, InASmallWindowTheBandsTakeNoDigs) {
    resize({500, 200});
    click({60, 30});
    click({250, 180});
    EXPECT_EQ(game->current_dig().phase(), READY);
    click({250, 165});
    EXPECT_NE(game->current_dig().phase(), READY);
}

// A window too narrow for the buttons between the header's texts gives them rows of their own below the texts where it
// has the height for them and the field; one without that height leaves out the buttons that do not fit, and the
// status line is cut with an ellipsis inside the margins; the keys still choose the size, and the button of keys, which
// takes the place of those left out, lists them.
TEST_F(GemMinerTest, ANarrowWindowLeavesOutWhatDoesNotFitWhole) {
    const struct {
        Size client;
        int buttons, rows;
    } CASES[] = {{{644, 512}, 4, 1}, {{480, 320}, 4, 1}, {{460, 300}, 4, 1}, {{240, 560}, 4, 2},
                 {{300, 200}, 0, 1}, {{215, 260}, 0, 1}, {{200, 260}, 0, 1}, {{Window::MIN_W, Window::MIN_H}, 0, 1}};
    for (const auto& [client, buttons, rows] : CASES) {
        resize(client);
        const GemMinerLayout layout = game->layout();
        EXPECT_EQ(layout.buttons.count(), buttons) << client;
        EXPECT_EQ(layout.keys.empty(), buttons == GemMinerLayout::NEW_BUTTON + 1) << client;
        EXPECT_EQ(layout.buttons.rows, rows) << client;
        EXPECT_TRUE(layout.header.contains(layout.buttons.bounds())) << client;
        EXPECT_FALSE(layout.buttons.bounds().intersects(layout.lead)) << client;
        EXPECT_FALSE(layout.buttons.bounds().intersects(layout.trail)) << client;
        EXPECT_EQ(banded_faults(layout, GemMinerLayout::MARGIN), std::vector<std::string>{}) << client;
    }
    resize({240, 560});
    type("3");
    click(game->layout().buttons.rect(GemMinerLayout::NEW_BUTTON).center());
    EXPECT_EQ(field().columns(), 18);
    click(game->layout().buttons.rect(0).center());
    EXPECT_EQ(field().columns(), 9);
    resize({Window::MIN_W, Window::MIN_H});
    const GemMinerLayout layout = game->layout();
    const Rect gap = Rect::between(layout.lead.right(), 0, layout.trail.left(), layout.header.bottom() - 1);
    EXPECT_EQ(count_pixels(canvas(), gap, Theme::PANEL), gap.area());
    type("3");
    EXPECT_EQ(field().columns(), 18);
}

// A window too small for the field at the usual smallest cell shrinks the cells instead of cutting off the field, so
// that the corner cells can still be dug with the pointer; one too low for that gives it the status line's room, then
// the room of the header's buttons, and only then shrinks the cells below the usual smallest side. A wide window
// gives the buttons that leave the header the room beside the field, and no field meets the bottom edge, where the
// window's outline would cut its last row.
TEST_F(GemMinerTest, ASmallWindowShrinksTheFieldToFitIt) {
    const struct {
        Size client;
        std::string_view size_key;
        int side;
        bool status, buttons;
    } CASES[] = {{{480, 320}, "1", 21, true, true},
                 {{320, 240}, "1", 16, true, true},
                 {{240, 560}, "1", 23, true, true},
                 {{480, 320}, "3", 15, true, true},
                 {{260, 180}, "1", 13, false, true},
                 {{260, 180}, "2", 12, false, true},
                 {{260, 180}, "3", 12, false, false},
                 {{800, 140}, "1", 11, false, false},
                 {{800, 140}, "2", 10, false, false},
                 {{800, 140}, "3", 8, false, false},
                 {{200, 130}, "3", 7, false, false},
                 {{Window::MIN_W, Window::MIN_H}, "1", 9, false, false},
                 {{Window::MIN_W, Window::MIN_H}, "2", 8, false, false},
                 {{Window::MIN_W, Window::MIN_H}, "3", 7, false, false}};
    for (const auto& [client, size_key, side, status, buttons] : CASES) {
        SCOPED_TRACE(testing::Message() << client << " size " << size_key);
        resize(client);
        type(size_key);
        const GemMinerLayout layout = game->layout();
        EXPECT_EQ(layout.cells.cell.width, side);
        EXPECT_TRUE(layout.middle.contains(layout.cells.bounds())) << layout.cells.bounds();
        EXPECT_LT(layout.cells.bounds().bottom(), client.height);
        click_cell(field().cells() - 1, MouseButton::RIGHT);
        click_cell(0, MouseButton::RIGHT);
        EXPECT_EQ(field().stakes(), 2);
        EXPECT_EQ(!layout.footer.empty(), status);
        EXPECT_EQ(layout.header.height() >= GemMinerLayout::HEADER_H, buttons);
        EXPECT_EQ(banded_faults(layout, GemMinerLayout::MARGIN), std::vector<std::string>{});
    }
    // The buttons beside the field start the digs that they name, and leave nothing for the button of keys.
    resize({800, 140});
    EXPECT_EQ(game->layout().buttons.count(), GemMinerLayout::NEW_BUTTON + 1);
    EXPECT_TRUE(game->layout().keys.empty());
    click(game->layout().buttons.rect(2).center());
    EXPECT_EQ(field().columns(), 18);
    click(game->layout().buttons.rect(GemMinerLayout::NEW_BUTTON).center());
    EXPECT_EQ(field().columns(), 18);
    click(game->layout().buttons.rect(0).center());
    EXPECT_EQ(field().columns(), 9);
}

// However small the cells, what a cell shows stays inside it: a number, a stake, its cross and a ruby each have the
// room, or the cell shows its count as a colour.
TEST_F(GemMinerTest, WhatACellShowsStaysInsideIt) {
    constexpr Color UNTOUCHED = 0xFF00FF00;
    // Each cell is drawn alone, without a clip, on a patch of room around a square of its side.
    const auto spills = [&] {
        const int side = game->layout().cells.cell.width;
        Canvas patch(Size{3 * GemMinerLayout::CELL, 3 * GemMinerLayout::CELL});
        const GemMinerPainter painter(patch, *game);
        const Rect whole = Rect::of(patch.size()), square = whole.centered({side, side});
        std::vector<int> cells;
        for (int cell = 0; cell < field().cells(); ++cell) {
            patch.clear(UNTOUCHED);
            painter.draw_cell(cell, square);
            if (count_pixels(patch, whole, UNTOUCHED) - count_pixels(patch, square, UNTOUCHED) !=
                whole.area() - square.area())
                cells.push_back(cell);
        }
        return cells;
    };
    // Heights that leave the large field cells of every side from the smallest up to the usual smallest one.
    for (const int height : {Window::MIN_H, 128, 140, 152, 164, 176, 188, 202}) {
        SCOPED_TRACE(testing::Message() << "height " << height);
        resize({800, height});
        type("3");
        press("space");
        const std::vector<int> gems = gems_in(field());
        const std::vector<int> rock = cells_where(field(), [&](int cell) { return field().state(cell) == HIDDEN; });
        for (const int cell : {gems[0], gems[1], rock.back(), rock[rock.size() / 2]})
            click_cell(cell, MouseButton::RIGHT);
        move(game->layout().cells.rect(rock[1]).center());
        EXPECT_EQ(spills(), std::vector<int>{});
        click_cell(gems[2]);
        ASSERT_EQ(game->current_dig().phase(), LOST);
        EXPECT_EQ(spills(), std::vector<int>{});
    }
}

TEST_F(GemMinerTest, RandomPlayLeavesThePictureOfAFullRepaint) {
    constexpr std::string_view KEYS[] = {"left", "right", "up", "down", "f", "f", "space"};
    Dice dice(28);
    for (const Size size : {Size{644, 512}, Size{380, 220}, Size{300, 260}}) {
        resize(size);
        for (int action = 0; action < 120; ++action) {
            const Point pointer{dice.between(20, size.width - 20), dice.roll(size.height - 10)};
            switch (game->current_dig().is_over() ? -1 : dice.roll(5)) {
            case 0: click(pointer, dice.roll(2) == 0 ? MouseButton::LEFT : MouseButton::RIGHT); break;
            case 1: move(pointer); break;
            case 2: skip(dice.roll(150)); break;
            case -1: type(std::to_string(dice.between(1, 3))); break;
            default: press(KEYS[dice.roll(count_of(KEYS))]);
            }
            ASSERT_EQ(leftover_pixel(*game), "") << "after action " << action;
        }
    }
}

} // namespace
