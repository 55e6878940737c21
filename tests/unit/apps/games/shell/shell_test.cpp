/*
 * Drives the start screen that games share, the launcher of the Brisolet games and the drawing
 * helpers beneath them, mostly through a simulated desktop. GameDesktop opens an app, sends it
 * keys, clicks and window sizes and moves its clock on; the checks then read state, pixels, told
 * text boxes or counts of draws. WhiteGame is the game behind the start screen and behind each
 * card of the launcher. Both screens fade, so the ticks skipped before a check matter: too few and
 * it meets a picture still in motion. The fade, stroke, text, layout and icon checks need no
 * desktop and compare plain values or canvases.
 */
#include <numeric>

#include <gmock/gmock.h>

#include "apps/games/shell/brisolet_addresses.h"
#include "apps/games/shell/brisolet_catalog.h"
#include "apps/games/shell/brisolet_games.h"
#include "apps/games/shell/brisolet_gem.h"
#include "apps/games/shell/brisolet_icons.h"
#include "apps/games/shell/game_art.h"
#include "apps/games/shell/picture_text.h"
#include "apps/games/shell/start_screen_host.h"
#include "lib/base/text.h"
#include "lib/ui/clipboard.h"
#include "tests/support/desktop/told_texts.h"
#include "tests/support/games/game_desktop.h"
#include "tests/support/pictures/pictures.h"

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using Mode = StartScreen::Mode;

// A game that only records what its host passes on. The list of starts keeps order and repeats, so
// a second start shows up as well as a wrong one, and keys and mouse events share one counter. The
// overrides can be private because the host calls them through the base class.
class WhiteGame : public StartScreenHost {
public:
    explicit WhiteGame(int mode_count = 2) : StartScreenHost("Subtitle", mode_count) {}

    std::vector<Mode> starts;
    int inputs = 0;
    bool repainted_all = false;

private:
    void start_game(Mode mode) override { starts.push_back(mode); }
    void game_key(const KeyEvent&) override { ++inputs; }
    void game_mouse(const MouseEvent&) override { ++inputs; }
    void draw_game(Canvas& canvas) override {
        // Kept so that a test can ask, after the draw is over, whether it was a full repaint.
        // White is painted on a full repaint alone; a partial one leaves the canvas as it stands.
        repainted_all = must_repaint_all();
        if (repainted_all)
            canvas.clear(Gfx::WHITE);
    }
};

TEST(Fade, EasesAndBlends) {
    // The values fit the curve 3t² − 2t³, cut down to a whole number: 32 of 256 is t = 1/8, which
    // gives 3/64 − 2/512 = 22/512, and 256 times that is 11. Input outside the range is held to
    // its ends, so -5 gives 0 and 300 gives 256.
    for (const auto& [raw, eased] :
         {std::pair{-5, 0}, {1, 0}, {32, 11}, {128, 128}, {224, 245}, {255, 255}, {300, 256}})
        EXPECT_EQ(Fade::smooth(raw, 256), eased);

    IntroFade intro({44, 20});
    std::vector<bool> answers;
    // The first tick sets the start, here 100, and the two spans add up to 64. At 164 the answer
    // is still true, so the finished state gets its own draw; from 165 on there is nothing left to
    // do.
    for (const Ticks now : {100, 163, 164, 165})
        answers.push_back(intro.tick(now));
    EXPECT_THAT(answers, ElementsAre(true, true, true, false));
}

TEST(GameArt, StrokesAreSolidInEveryDirection) {
    for (const Point arm : {Point{15, 0}, Point{0, 15}, Point{15, 15}, Point{-15, 15}}) {
        Canvas canvas(40, 40, Gfx::BLACK);
        const Point center{20, 20};
        // A stroke of width 7 must fill the 5 × 5 square round its middle without holes, slanted
        // or not. The second check looks a third of an arm away at a right angle: 5 pixels for a
        // straight arm and about 7 for a diagonal one, both beyond the half width of 3.5.
        GameArt::thick_stroke(canvas, center - arm, center + arm, 7, Gfx::WHITE);
        EXPECT_EQ(count_pixels(canvas, Rect::at(18, 18, 5, 5), Gfx::WHITE), 25) << arm;
        EXPECT_EQ(canvas.get(20 + arm.y / 3, 20 - arm.x / 3), Gfx::BLACK) << arm;
    }
}

TEST(PictureText, PacksIndicesIntoBase64Digits) {
    // Below 16 an index needs four bits, so ten of them make 40 bits, while eight digits of six
    // bits hold 48. The text is therefore filled up at its end.
    EXPECT_EQ(PictureText::encode(std::vector<uint8_t>{0, 0, 1, 15, 15, 15, 0, 4, 0, 8}, 16), "AB//BAgA");
    for (const size_t colors : {16, 64}) {
        std::vector<Color> palette(colors), pixels(100);
        // Each palette entry equals its own index, so the decoded pixels can be compared with the
        // indices directly.
        std::iota(palette.begin(), palette.end(), 0);
        std::vector<uint8_t> indices;
        // Seven shares no factor with 16 or 64, so a hundred steps of it pass through each palette
        // index at least once, the highest included.
        for (size_t index = 0; index < pixels.size(); ++index)
            indices.push_back(index * 7 % colors);
        PictureText::decode(PictureText::encode(indices, colors), palette, pixels);
        EXPECT_THAT(pixels, testing::ElementsAreArray(indices));
    }
    const Canvas& gem = BrisoletGem::image();
    EXPECT_EQ(gem.get(255, 255), Theme::WINDOW);
    EXPECT_GT(Gfx::blue_of(gem.get(128, 128)), 0x80);
}

TEST(StartScreen, CentresItsBlock) {
    // The last argument decides whether the block has its last part. The full block centres a gem
    // of 128 at (640 − 128) / 2 = 256, the compact one a gem of 24 at (320 − 24) / 2 = 148, and
    // the compact buttons keep just 6 pixels clear at each side.
    const StartScreenLayout full({640, 420}, 2, true), compact({320, 130}, 2, true);
    EXPECT_EQ(full.gem, Rect::at(256, 47, 128, 128));
    EXPECT_EQ(full.buttons.rect(1), Rect::at(140, 299, 360, 42));
    EXPECT_EQ(full.hint.top(), 349);
    EXPECT_EQ(compact.gem, Rect::at(148, 8, 24, 24));
    EXPECT_EQ(compact.buttons.rect(1), Rect::at(6, 84, 308, 20));
    EXPECT_EQ(compact.hint.top(), 106);
    // With fewer parts the block is shorter and its top moves down by half of what it lost.
    // Without the last part the gem goes from 47 to 57, which fits a block about 20 pixels lower.
    EXPECT_EQ(StartScreenLayout({640, 420}, 1, true).buttons.rect(0), Rect::at(140, 272, 360, 42));
    EXPECT_EQ(StartScreenLayout({640, 420}, 2, false).gem.top(), 57);
}

// Each text is told as it is drawn, cut to its room, so that the layout check measures it; at the sizes that users
// give a window, none of them is cut by the edge or lies over a button.
TEST(StartScreen, TellsItsTextsAsDrawnAndKeepsThemApart) {
    GameDesktop desktop;
    for (const int modes : {1, 2}) {
        desktop.open<WhiteGame>(modes);
        // Lets the fade-in finish, so that the boxes are measured on a screen at rest.
        desktop.skip(60);
        // Copied into a vector because two more sizes are appended to the shared list.
        std::vector<Size> sizes(std::begin(USERS_SIZES), std::end(USERS_SIZES));
        // Wide enough for the full block, a little too low for it.
        sizes.insert(sizes.end(), {{420, 260}, {1000, 270}});
        for (const Size size : sizes) {
            desktop.resize(size);
            EXPECT_THAT(desktop.layout_faults(), IsEmpty()) << size << " with " << modes << " modes";
            for (const auto& box : desktop.window().app()->layout_boxes())
                EXPECT_FALSE(box.text.empty()) << box.describe() << " at " << size;
        }
        desktop.resize({Window::MIN_W, Window::MIN_H});
        // At the smallest size the hint is the last box told. The hint for one mode fits whole;
        // the one for two modes is longer and ends in dots.
        const auto boxes = desktop.window().app()->layout_boxes();
        // Narrowed on both sides, clear of the grip.
        EXPECT_EQ(boxes.back().text, modes == 1 ? "Enter starts  •  1" : "← → choose  •  Enter starts...");
        EXPECT_EQ(boxes.back().font, Gfx::SMALL);
        desktop.close();
    }
}

TEST(StartScreen, TakesOneChoiceFromTheKeys) {
    // Keys act in the order written. "left space" starts the second mode, so the choice wraps
    // round at the first button. In "2 1 up" the digit 2 settles the matter, and the keys after it
    // change nothing while the screen fades. A host with no modes starts nothing.
    const std::tuple<int, const char*, std::vector<Mode>> cases[] = {
        {2, "enter", {Mode::ONE}},  {2, "left space", {Mode::TWO}}, {2, "tab shift+tab enter", {Mode::ONE}},
        {2, "2 1 up", {Mode::TWO}}, {1, "down enter", {Mode::ONE}}, {0, "2 n", {}},
    };
    GameDesktop desktop;
    for (const auto& [modes, keys, starts] : cases) {
        const auto game = desktop.open<WhiteGame>(modes);
        for (const auto& key : Text::words(keys))
            desktop.press(key);
        // The first skip carries the screen through its fade to the start; the second would bring
        // out a further start that came late.
        desktop.skip(100);
        desktop.skip(100);
        EXPECT_EQ(game->starts, starts) << keys;
        // Keys pressed on the start screen must not leak into the game behind it.
        EXPECT_EQ(game->inputs, 0);
        desktop.close();
    }
}

TEST(StartScreen, FadesOutAndTheGameInAndDrawsOnlyMeanwhile) {
    GameDesktop desktop;
    const auto game = desktop.open<DrawCounted<WhiteGame>>();
    const Rect button = game->start_screen().layout().buttons.rect(1);
    // Ten pixels in from the button's corner lies its plain background, clear of the label and the
    // rounded edge, so one pixel tells the state of the whole button.
    const Point corner = button.origin().moved(10, 10);
    EXPECT_EQ(desktop.pixel(corner), Theme::WINDOW);
    desktop.skip(52);
    EXPECT_EQ(desktop.pixel(corner), Theme::PANEL);
    // Once the fade-in is over, the app must neither draw nor ask for ticks until something
    // happens.
    EXPECT_EQ(desktop.draws_in(5, *game), 0);
    EXPECT_EQ(desktop.ticks_in(5, *game), 0);
    desktop.move(corner);
    EXPECT_EQ(desktop.pixel(corner), Theme::FIELD);

    desktop.click(corner);
    // The fade-out takes 14 ticks: after 13 the game has not started, and the fourteenth starts
    // it, with the screen faded fully to the window colour.
    desktop.skip(13);
    EXPECT_TRUE(game->starts.empty());
    desktop.skip(1);
    EXPECT_THAT(game->starts, ElementsAre(Mode::TWO));
    EXPECT_EQ(desktop.pixel(corner), Theme::WINDOW);
    desktop.skip(8);
    // Eight ticks into the fade-in the blend stands at 128 of 256, which is half of 16 ticks. The
    // other eight ticks each draw once, and after them drawing stops, so 20 more ticks count 8
    // draws.
    EXPECT_EQ(desktop.pixel(corner), Gfx::over(Gfx::WHITE, Theme::WINDOW, 128));
    EXPECT_EQ(desktop.draws_in(20, *game), 8);
    EXPECT_EQ(desktop.pixel(corner), Gfx::WHITE);

    // With the fade over, a plain invalidate leads to a partial repaint. A full one here would
    // mean that the start screen still forces its own redraws on the game.
    game->invalidate();
    desktop.press("x");
    EXPECT_FALSE(game->repainted_all);
    EXPECT_EQ(game->inputs, 1);
}

TEST(PanelFlow, CutsOnlyWordsThatAreWiderThanTheRoom) {
    const int room = Canvas::text_w("ööööö", Gfx::SMALL);
    // A space counts towards the width, so "öö ööö" is six wide and breaks at the space. The last
    // word has twelve letters and is cut into 5, 5 and 2. Each ö takes two bytes, so a cut by
    // bytes could split a letter.
    EXPECT_THAT(PanelFlow::wrap_lines("öö ööö öööööööööööö", room, Gfx::SMALL),
                ElementsAre("öö", "ööö", "ööööö", "ööööö", "öö"));
    // Even with no room a line takes one letter, or the wrapping could never get to the end of the
    // text.
    EXPECT_THAT(PanelFlow::wrap_lines("ab", 0, Gfx::SMALL), ElementsAre("a", "b"));
}

// The icons at the two sizes that the launcher draws them, shape by shape from the worked values of their design.
TEST(BrisoletIcons, DrawTheirShapesWhereTheDesignPutsThem) {
    // As constants these can be read by lambdas that capture nothing, and only such lambdas
    // convert to the plain function pointers in the table below.
    constexpr Color CREAM = 0xFFF3E9D2, PLINTH = 0xFFD8C7A8, RIM = 0xFF15161F;
    const auto chess = [](Canvas& canvas, int size) {
        canvas.rrect(0, 0, size, size, size == 42 ? 8 : 4, 0xFF2B2A4A);
        // The small icon has its own whole numbers instead of scaled ones: the circle's radius
        // goes from 5 to 2, for instance, where halving would leave a fraction.
        if (size == 42) {
            canvas.rrect(10, 29, 22, 5, 2, PLINTH);
            canvas.tri(14, 29, 28, 29, 21, 14, CREAM);
            canvas.circle(21, 11, 5, CREAM);
            canvas.fill(16, 26, 11, 2, CREAM);
        } else {
            canvas.rrect(5, 14, 10, 2, 1, PLINTH);
            canvas.tri(7, 14, 13, 14, 10, 6, CREAM);
            canvas.circle(10, 5, 2, CREAM);
            canvas.fill(8, 12, 5, 1, CREAM);
        }
    };
    const auto checkers = [](Canvas& canvas, int size) {
        canvas.rrect(0, 0, size, size, size == 42 ? 8 : 4, 0xFF1F4D46);
        const int middle = size / 2, radius = size == 42 ? 8 : 4, inner = size == 42 ? 7 : 3;
        const std::array<int, 3> heights = size == 42 ? std::array{29, 23, 17} : std::array{14, 11, 8};
        const Color colors[] = {0xFF8F2A3C, 0xFFC93C52, 0xFFEF5A6F};
        // Drawn from the lowest disc up, so each one covers part of the disc beneath. The rim is a
        // circle one pixel larger than the coloured one drawn over it.
        for (int disc = 0; disc < 3; ++disc) {
            canvas.circle(middle, heights[disc], radius, RIM);
            canvas.circle(middle, heights[disc], inner, colors[disc]);
        }
        canvas.circle(middle, heights[2], radius / 2, 0xFFF7A3AE);
    };
    const auto cube = [](Canvas& canvas, int) {
        canvas.rrect(0, 0, 42, 42, 8, 0xFF23243A);
        // Corners of the cube: each of its three faces is made of two triangles, and neighbours
        // share these points. Where two triangles cover the same edge pixel the later one wins, so
        // their order is part of the expected picture.
        const int lx = 7, rx = 34, top = 6, ty = 13, mid = 20, by = 29, bottom = 35, cx = 21;
        canvas.tri(cx, top, rx, ty, cx, mid, 0xFFFFD166);
        canvas.tri(cx, top, cx, mid, lx, ty, 0xFFFFE29A);
        canvas.tri(lx, ty, cx, mid, lx, by, 0xFF3DD68C);
        canvas.tri(cx, mid, cx, bottom, lx, by, 0xFF2BB673);
        canvas.tri(cx, mid, rx, ty, rx, by, 0xFFE5245E);
        canvas.tri(cx, mid, rx, by, cx, bottom, 0xFFC41D4F);
    };
    const auto rps = [](Canvas& canvas, int size) {
        constexpr Color BLADE = 0xFFE9C46A;
        canvas.rrect(0, 0, size, size, size == 42 ? 8 : 4, 0xFF264653);
        if (size == 42) {
            canvas.circle(9, 21, 5, 0xFFF4A261);
            canvas.rrect(15, 15, 10, 12, 2, 0xFFA8DADC);
            canvas.line(27, 15, 37, 28, BLADE);
            canvas.line(37, 15, 27, 28, BLADE);
        } else {
            canvas.circle(4, 10, 2, 0xFFF4A261);
            canvas.rrect(7, 7, 4, 6, 1, 0xFFA8DADC);
            canvas.line(13, 7, 17, 13, BLADE);
            canvas.line(17, 7, 13, 13, BLADE);
        }
    };
    using Drawing = void (*)(Canvas&, int);
    const std::tuple<const char*, void (*)(Canvas&, Rect), int, Drawing> icons[] = {
        {"chess", BrisoletIcons::draw_chess_icon, 42, chess},
        {"chess", BrisoletIcons::draw_chess_icon, 20, chess},
        {"checkers", BrisoletIcons::draw_checkers_icon, 42, checkers},
        {"checkers", BrisoletIcons::draw_checkers_icon, 20, checkers},
        {"cube", BrisoletIcons::draw_color_cube_icon, 42, cube},
        {"rock paper scissors", BrisoletIcons::draw_rps_icon, 42, rps},
        {"rock paper scissors", BrisoletIcons::draw_rps_icon, 20, rps},
    };
    for (const auto& [name, draw_icon, size, draw_expected] : icons) {
        // Both canvases are made alike, so pixels that neither drawing touches compare equal and
        // any difference comes from the shapes.
        Canvas drawn(size, size), expected(size, size);
        draw_icon(drawn, Rect::at(0, 0, size, size));
        draw_expected(expected, size);
        EXPECT_EQ(first_difference(drawn, expected), "") << name << " at " << size;
    }
}

class Launcher : public testing::Test {
protected:
    static std::vector<Apps::Entry> games() {
        std::vector<Apps::Entry> entries;
        for (const std::string_view name : BrisoletGames::GAME_NAMES)
            entries.push_back(Apps::entry<WhiteGame>(name));
        return entries;
    }

    // Closes the game that has just been launched, if any, and answers whether there was one.
    bool close_game() {
        // A launched game takes the focus from the launcher, so a launcher that still has it means
        // that nothing was opened.
        const bool launched = !launcher->has_focus();
        if (launched)
            desktop.close();
        return launched;
    }

    // The order of these members counts: the launcher is opened on the desktop, and the panel is a
    // reference into the launcher, so each needs the one before it.
    GameDesktop desktop{{.apps = games(), .grouped_in_launcher = BrisoletGames::GAME_NAMES}};
    std::shared_ptr<DrawCounted<BrisoletGames>> launcher = desktop.open<DrawCounted<BrisoletGames>>();
    const BrisoletInfoPanel& panel = launcher->info();
};

TEST_F(Launcher, MovesTheFocusWithoutWrappingAndLaunches) {
    EXPECT_EQ(launcher->layout().cards().rect(3), Rect::at(326, 208, 296, 64));
    // Seven cards stand in two columns. From card 5 the place below is empty, and Down goes to the
    // last card, 6. Left at 0, Up at 1 and Right at 6 stay where they are.
    const std::pair<const char*, int> walk[] = {{"left", 0}, {"right", 1}, {"up", 1}, {"down", 3}, {"down", 5},
                                                {"down", 6}, {"right", 6}, {"up", 4}, {"home", 0}, {"end", 6}};
    for (const auto& [key, focus] : walk) {
        desktop.press(key);
        EXPECT_EQ(launcher->focus(), focus) << key;
    }
    // None of these may launch anything: there is no eighth card, 0 is no card, and a digit with
    // Shift does not count. The click at x = 320 falls into the gap before the right column, which
    // begins at 326.
    desktop.press_all({"8", "0", "shift+3"});
    desktop.click({320, 160});
    EXPECT_FALSE(close_game());

    desktop.press("3");
    EXPECT_TRUE(close_game());
    EXPECT_THAT(launcher->footer_text(), HasSubstr("Opened Color Cube"));
    desktop.click(launcher->layout().cards().rect(5).center());
    EXPECT_TRUE(close_game());
    EXPECT_THAT(launcher->footer_text(), HasSubstr("Opened Tic-Tac-Toe"));
    desktop.skip(64);
    EXPECT_EQ(desktop.draws_in(5, *launcher), 0);
    EXPECT_EQ(desktop.ticks_in(5, *launcher), 0);
}

// Until a card begins to fade in, its cover hides it and four pixels around it: no more, so the top of the focus ring
// round the lifted first card already shows.
TEST_F(Launcher, CoversACardAndFourPixelsRoundItUntilItFadesIn) {
    const Canvas& canvas = launcher->window()->canvas();
    const Rect covered = launcher->layout().cards().rect(0).inset(-4);
    EXPECT_EQ(count_pixels(canvas, covered, Theme::WINDOW), covered.width() * covered.height());
    const Rect above = Rect::at(covered.left(), covered.top() - 1, covered.width(), 1);
    EXPECT_LT(count_pixels(canvas, above, Theme::WINDOW), above.width());
}

TEST_F(Launcher, ScrollsItsListAndHitsOnlyTheRowsOnShow) {
    desktop.resize({300, 200});
    // One notch scrolls the list by one row. The points at heights 20 and 188 lie above and below
    // the rows, so they hit none, even though items are scrolled out of sight there.
    desktop.wheel({100, 100}, 1);
    EXPECT_EQ(launcher->layout().first_shown(), 1);
    EXPECT_EQ(launcher->layout().item_at({100, 20}), std::nullopt);
    EXPECT_EQ(launcher->layout().item_at({100, 40}), 1);
    EXPECT_EQ(launcher->layout().item_at({100, 188}), std::nullopt);
    desktop.press("home");
    EXPECT_EQ(launcher->layout().first_shown(), 0);
    // Starting at 2 shows five of the seven rows. The taller window has room for six, so the start
    // is pulled back to 1 instead of leaving an empty row at the end.
    desktop.press("end");
    EXPECT_EQ(launcher->layout().first_shown(), 2);
    desktop.resize({300, 230});
    EXPECT_EQ(launcher->layout().first_shown(), 1);
}

TEST_F(Launcher, OpensAndClosesThePanelInEveryWay) {
    // Looks the button up at each call, since its place may differ once the panel is open.
    const auto press_info = [&] { desktop.click(launcher->layout().info_button().center()); };
    const std::pair<std::function<void()>, std::function<void()>> ways[] = {
        {[&] { desktop.press("i"); }, [&] { desktop.press("i"); }},
        {[&] {
             desktop.press_all({"tab", "enter"});
         },
         [&] { desktop.press("esc"); }},
        {press_info, press_info},
        {press_info,
         [&] {
             desktop.click({30, 150});
         }},
    };
    for (const auto& [open, close] : ways) {
        open();
        // A click inside the panel must not count as one beside it, so the panel has to be open
        // still.
        desktop.click(panel.panel_rect().origin().moved(5, 120));
        EXPECT_TRUE(panel.is_open());
        close();
        // Closing has to give the focus back to the cards, and the click that closes the panel
        // must not also launch the card under it.
        EXPECT_FALSE(panel.is_open() || launcher->info_focused() || close_game());
    }
}

TEST_F(Launcher, PanelCopiesLinks) {
    desktop.press_all({"i", "shift+tab", "enter"});
    EXPECT_EQ(panel.body_rect(), Rect::at(72, 90, 496, 284));
    EXPECT_EQ(panel.copy_rect(), Rect::at(460, 382, 108, 26));
    EXPECT_EQ(Clipboard::text(), BrisoletAddresses::MODULES);

    desktop.click(panel.copy_rect().center());
    EXPECT_EQ(Text::split(Clipboard::text(), "\n\n").size(), 6u);
    EXPECT_THAT(Clipboard::text(), HasSubstr("Games: chess, checkers, color-cube, "));
    // Copying one link replaces the report of the earlier copy of everything, so copied() falls
    // back to false.
    desktop.click(panel.link_rect(1).center());
    EXPECT_EQ(panel.status(), fmt::format("Link copied: {}", BrisoletAddresses::SOURCE));
    EXPECT_FALSE(panel.copied());

    desktop.press_all({"c", "esc"});
    EXPECT_EQ(launcher->footer_text(), "Copied links");
    // Launching a game also clears the report of the copy, which had outlived the panel.
    desktop.press("1");
    EXPECT_FALSE(panel.copied());
}

TEST_F(Launcher, KeepsItsTextsAndControlsApartAtEverySize) {
    for (const Size size :
         {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {240, 560}, {439, 379}, {640, 470}, {1280, 700}})
        for (const bool panel_open : {false, true}) {
            desktop.resize(size);
            if (panel_open)
                desktop.press("i");
            EXPECT_THAT(desktop.layout_faults(), IsEmpty()) << size << (panel_open ? " with the panel" : "");
            if (panel_open)
                desktop.press("esc");
        }
}

// In a compact window the open panel reaches the Info button's corner; the button then stands at the end of the
// panel's title, clear of its frame, and still closes it.
TEST_F(Launcher, TheInfoButtonStandsInsideTheOpenPanel) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {320, 240}}) {
        desktop.resize(size);
        desktop.press("i");
        const auto boxes = launcher->layout_boxes();
        const auto info = std::ranges::find(boxes, "Info", &App::LayoutBox::name);
        // Stops the test here if no box has that name, since the iterator is read right after.
        ASSERT_NE(info, boxes.end());
        EXPECT_TRUE(panel.panel_rect().inset(4).contains(info->rect)) << "clear of the frame, " << size;
        EXPECT_FALSE(info->rect.intersects(panel.title_rect())) << size;
        EXPECT_FALSE(info->rect.intersects(panel.body_rect())) << size;
        desktop.click(info->rect.center());
        EXPECT_FALSE(panel.is_open()) << size;
    }
}

TEST_F(Launcher, PanelScrollsWithinItsContent) {
    desktop.resize({300, 200});
    desktop.press("i");
    desktop.wheel({100, 100}, 2);
    // Two notches move the panel by 48 pixels, 24 for each.
    EXPECT_EQ(panel.scroll(), 48);
    desktop.press_all({"down", "down", "down"});
    const Rect row = panel.link_rect(0);
    // The row must have left the top of the body for the next check to mean anything: its
    // rectangle still exists up there, but a point in it may not hit the link.
    ASSERT_LT(row.top(), panel.body_rect().top());
    EXPECT_EQ(panel.link_at(row.origin()), std::nullopt);
    desktop.press_all({"end", "pgdn"});
    EXPECT_EQ(panel.scroll(), panel.max_scroll());
    // More room lowers the greatest scroll, so the old value has to be brought down with it.
    desktop.resize({430, 460});
    EXPECT_EQ(panel.scroll(), panel.max_scroll());
}

} // namespace
