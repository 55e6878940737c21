#include <gmock/gmock.h>

#include "apps/settings/settings.h"
#include "lib/desktop/keys_button.h"
#include "lib/platform/clock.h"
#include "tests/support/desktop/probe_app.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/desktop/told_texts.h"

namespace {

using testing::HasSubstr;

constexpr Point SECONDS{220, 383}, LATER{360, 420}, ABOUT{500, 490}, EMPTY{500, 330};

class SettingsTest : public testing::Test {
protected:
    SettingsTest() {
        desktop.open<Settings>();
        desktop.advance(count_of(Wallpapers::NAMES));
    }

    const std::string& saved() { return desktop.files().read("settings"); }
    int progress_pixels() { return count_pixels(desktop.canvas(), Rect::at(20, 160, 560, 4), Theme::accent()); }

    TestDesktop desktop{{.apps = {Apps::entry<ProbeApp>("About")}}};
};

TEST_F(SettingsTest, EveryControlIsSavedAtItsClick) {
    const std::pair<Point, const char*> clicks[] = {
        {{290, 324}, "clock=12\n"},           {{289, 353}, "clock=24\n"},       {SECONDS, "seconds=yes\n"},
        {{235, 412}, "utc_offset=-30\n"},     {{344, 441}, "utc_offset=0\n"},   {{250, 204}, "accent=Amber\n"},
        {{579, 109}, "wallpaper=Twilight\n"}, {{20, 52}, "wallpaper=Aurora\n"},
    };
    for (const auto& [point, line] : clicks) {
        desktop.click(point, MouseButton::RIGHT);
        EXPECT_THAT(saved(), HasSubstr(line));
    }
    desktop.click(ABOUT);
    EXPECT_EQ(desktop.wm().windows().size(), 2);
}

TEST_F(SettingsTest, KeysDoWhatTheFooterSays) {
    desktop.type("0679x");
    desktop.press("ctrl+s");
    EXPECT_FALSE(desktop.files().exist("settings"));

    Clock::set_offset(45);
    desktop.type("aAaaaaatTtS+=-3");
    EXPECT_EQ(saved(), "wallpaper=Deep Sea\naccent=Violet\nclock=12\nseconds=yes\nutc_offset=75\nwelcome=yes\n");
    desktop.type(std::string(30, '+'));
    EXPECT_EQ(Clock::offset(), Clock::MAX_OFFSET);
}

// The About button has its key too, for a window whose list of keys lies over it.
TEST_F(SettingsTest, VOpensAboutAsItsButtonDoes) {
    desktop.type("v");
    EXPECT_EQ(desktop.wm().windows().size(), 2);
}

// The sizes that a user gives the window: the smallest, narrow, short, a half of the screen and the whole of it.
constexpr Size SIZES[] = {{Window::MIN_W, Window::MIN_H}, {300, 520}, {600, 200}, {640, 638}, {1280, 638}};

TEST_F(SettingsTest, AtEverySizeNothingIsDrawnOverAnythingElse) {
    for (const Size size : SIZES) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size.width << "x" << size.height;
        // Left of the button the footer is bare, or shows its lines cut short with "…".
        const Rect gap = Rect::at(size.width - 168, size.height - SettingsLayout::FOOTER_H + 1, 8, 60);
        EXPECT_EQ(count_pixels(desktop.canvas(), gap, Theme::PANEL), gap.area());
    }
}

// The rows' labels, the footer's lines, the time line and the progress line are told as drawn, so that the layout
// check measures them at every size, also while a wallpaper is painted.
TEST_F(SettingsTest, TellsTheTextsOfItsRowsFooterAndReadoutsAsDrawn) {
    const auto texts = [&] { return told_texts(*desktop.window().app()); };
    EXPECT_THAT(texts(), testing::IsSupersetOf(std::map<std::string, std::string>{
                             {"Clock", "Clock"},
                             {"Time format", "Time format"},
                             {"Show seconds", "Show seconds"},
                             {"Time zone", "Time zone"},
                             {"file", "Kept in the file “settings”."},
                             {"hint", "Keys: 1–5 wallpaper, A accent, T format, S seconds, – + zone"},
                             {"time line", Clock::label() + "   " + Clock::date_label()},
                         }));
    desktop.type("5");
    EXPECT_THAT(texts()["progress"], testing::StartsWith("Painting "));
    for (const Size size : SIZES) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size.width << "x" << size.height;
    }
}

// What does not fit scrolls, and a control scrolled under the footer cannot be clicked through it.
TEST_F(SettingsTest, AShortWindowScrollsToTheClock) {
    desktop.resize({Window::MIN_W, Window::MIN_H});
    const Point above_the_footer{40, Window::MIN_H - SettingsLayout::FOOTER_H - 10};
    desktop.click(above_the_footer);
    EXPECT_FALSE(desktop.files().exist("settings"));
    const Canvas top = desktop.canvas();
    desktop.press("end");
    EXPECT_NE(first_difference(top, desktop.canvas()), "");
    for (int step = 0; step < 40 && !desktop.files().exist("settings"); ++step) {
        desktop.wheel(above_the_footer, -1);
        desktop.click(above_the_footer);
    }
    EXPECT_THAT(saved(), HasSubstr("utc_offset=-30\n"));
}

TEST_F(SettingsTest, AClickMustBeginAndEndOnOneControl) {
    desktop.drag(SECONDS, LATER);
    desktop.drag(SECONDS, EMPTY);
    desktop.drag(EMPTY, SECONDS);
    desktop.click({128, 80});
    EXPECT_FALSE(desktop.files().exist("settings"));
}

TEST_F(SettingsTest, AHighlightGoesWithThePointer) {
    const Canvas plain = desktop.canvas();
    for (const Point control : {SECONDS, LATER, ABOUT, Point{150, 80}, Point{80, 220}, Point{300, 330}}) {
        desktop.move(control);
        EXPECT_NE(first_difference(plain, desktop.canvas()), "") << control;
    }
    desktop.move({-50, -50});
    EXPECT_EQ(first_difference(plain, desktop.canvas()), "");
}

TEST_F(SettingsTest, TheProgressBarShowsUntilTheWallpaperIsDone) {
    desktop.type("5");
    EXPECT_GT(progress_pixels(), 0);
    ASSERT_TRUE(desktop.advance_until([] { return !Velmar::wallpapers().percent(); }));
    desktop.frame();
    EXPECT_EQ(progress_pixels(), 0);
}

TEST_F(SettingsTest, ASecondWindowShowsTheChangesMadeInTheFirst) {
    const auto other = desktop.wm().focused();
    desktop.open<Settings>();
    desktop.advance(count_of(Wallpapers::NAMES));
    for (const char* key : {"a", "t", "s", "-", "2"}) {
        desktop.type(key);
        EXPECT_EQ(first_difference(other->canvas(), desktop.canvas()), "") << key;
    }
}

// Where the sections scroll their controls away, or the footer has no room for its line of keys, the Keys button at the
// sections' corner lists them; a press on it chooses nothing under it.
TEST_F(SettingsTest, ListsTheKeysOfTheControlsOutOfReach) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{260, 180}, Size{800, 140}}) {
        SCOPED_TRACE(testing::Message() << size);
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
        const auto boxes = desktop.window().app()->layout_boxes();
        const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        ASSERT_NE(keys, boxes.end());
        EXPECT_THAT(keys->tip, testing::Contains("A  next accent"));
        const int accent = Preferences::accent();
        desktop.click(keys->rect.center());
        EXPECT_EQ(Preferences::accent(), accent);
    }
}

} // namespace
