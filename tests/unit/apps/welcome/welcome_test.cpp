/*
 * Checks the greeting in two ways: as a bare WelcomePage of a chosen size, which tells its
 * rectangles and text lines directly, and as the window that Welcome::greet() opens on a test
 * desktop. The fixture first hooks Welcome::step_aside into the window manager, then greets, and
 * keeps only a weak pointer to the app, so that an expired pointer means the greeting is gone.
 * What the buttons change is read back from the preferences and from the text of the settings
 * file.
 */
#include <gmock/gmock.h>

#include "apps/tour/tour.h"
#include "apps/welcome/welcome.h"
#include "lib/desktop/keys_button.h"
#include "lib/system/preferences.h"
#include "tests/support/desktop/probe_app.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

using testing::HasSubstr;
using enum WelcomePage::Button;

class WelcomeTest : public testing::Test {
protected:
    WelcomeTest() {
        // The hook runs when a window is about to open and is what makes the greeting give way to
        // it, so a test without this line would keep the greeting open.
        desktop.wm().hooks().before_open = Welcome::step_aside;
        Welcome::greet();
        greeting = desktop.window().app();
    }
    // Whether a tour runs is static state that would outlast the test. It is stopped here, while
    // the desktop, a member, still exists.
    ~WelcomeTest() override { Tour::stop(); }

    Point middle_of(WelcomePage::Button button) const { return page.rect(button).center(); }
    // The text is empty as long as no preference has been written.
    const std::string& saved() { return desktop.files().read("settings"); }

    TestDesktop desktop;
    std::weak_ptr<App> greeting;
    // Has to match the size at which the greeting opens, since middle_of() takes the points to
    // click from it.
    const WelcomePage page{{560, 372}};
};

TEST_F(WelcomeTest, TheButtonsShareTheWidth) {
    // The buttons stand 12 apart: 24 + 162 + 12 = 198 and 198 + 122 + 12 = 332. The last ends at
    // 535, one short of the right margin at 560 - 24 = 536.
    EXPECT_EQ(page.rect(TOUR), Rect::at(24, 292, 162, 34));
    EXPECT_EQ(page.rect(LATER), Rect::at(198, 292, 122, 34));
    EXPECT_EQ(page.rect(STARTUP), Rect::at(332, 292, 203, 34));
}

// A label too wide for its button ends with an ellipsis inside it.
TEST_F(WelcomeTest, InTheNarrowestWindowALabelIsShortenedWithinItsButton) {
    const WelcomePage narrowest{{Window::MIN_W, 372}};
    Canvas canvas(Window::MIN_W, 372, Gfx::BLACK);
    narrowest.draw(canvas, {.chosen = TOUR, .hot = std::nullopt, .opens_at_startup = true});
    const Rect box = narrowest.rect(LATER);
    // True when a column one pixel wide, as high as the button, shows nothing but the window's
    // color. A label running out of its button would leave letters in the column on either side.
    const auto window_colored = [&](int x) {
        return count_pixels(canvas, Rect::at(x, box.top(), 1, box.height()), Theme::WINDOW) == box.height();
    };
    EXPECT_TRUE(window_colored(box.left() - 1) && window_colored(box.right()));
}

// In a low window the banner gives way to the buttons, and it and the paragraphs show only the texts that fit whole.
TEST_F(WelcomeTest, KeepsItsTextsAndButtonsApartAtEverySize) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {300, 200}, {560, 372}, {1280, 700}}) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    }
    desktop.resize({Window::MIN_W, Window::MIN_H});
    const WelcomePage low{{Window::MIN_W, Window::MIN_H}};
    EXPECT_EQ(low.banner().bottom(), low.rect(TOUR).top() - 8);
    EXPECT_THAT(low.banner_lines(), testing::IsEmpty());
    // Covers the first five of the eight rows between the banner and the buttons; the three next
    // to the buttons are not counted.
    const Rect between = Rect::between(0, low.banner().bottom(), Window::MIN_W, low.rect(TOUR).top() - 3);
    EXPECT_EQ(count_pixels(desktop.canvas(), between, Theme::WINDOW), between.area());
    desktop.resize({560, 280});
    // Starts six rows above the lower edge of the paragraphs, where a line cut by that edge would
    // leave the upper part of its letters.
    const Rect gap = Rect::between(0, WelcomePage({560, 280}).paragraphs().bottom() - 6, 560,
                                   WelcomePage({560, 280}).rect(TOUR).top() - 3);
    EXPECT_EQ(count_pixels(desktop.canvas(), gap, Theme::WINDOW), gap.area()) << "no line is cut by the buttons' room";
}

// A banner too low for the gem is not left empty: the title, and the subtitle where there is room, stand at the margin
// and end with an ellipsis where they are too wide.
TEST_F(WelcomeTest, ALowBannerKeepsItsTitleAtTheMargin) {
    for (const auto& [size, lines] : {std::pair{Size{800, 140}, 1}, {Size{260, 180}, 2}}) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
        const WelcomePage page{size};
        // The size must really give a banner lower than BANNER_H, or the checks below would look
        // at the ordinary one.
        ASSERT_LT(page.banner().height(), WelcomePage::BANNER_H);
        const Rect left = page.banner().inset(24, 0, 0, 0).with_width(16);
        EXPECT_GT(count_pixels(desktop.canvas(), left, Theme::TEXT), 0) << size;
        const auto shown = page.banner_lines();
        ASSERT_EQ(count_of(shown), lines) << size;
        // The prefix fits both the whole title and one shortened to an ellipsis after it.
        EXPECT_THAT(shown[0].text, testing::StartsWith("Welcome to Vel"));
        for (const auto& line : shown)
            EXPECT_TRUE(page.banner_clip().contains(line.box)) << line.text;
    }
    EXPECT_EQ(WelcomePage({800, 140}).banner_lines()[0].text, "Welcome to Velmar");
    EXPECT_THAT(WelcomePage({260, 180}).banner_lines()[1].text, testing::EndsWith("…"));
}

TEST_F(WelcomeTest, OnlyTheGreetingStepsAside) {
    // A Welcome opened by request is not the greeting: it pushes the greeting out, yet stays when
    // the next window opens.
    const auto asked_for = desktop.open<Welcome>();
    EXPECT_TRUE(greeting.expired());
    desktop.open<ProbeApp>();
    EXPECT_TRUE(asked_for->window_is_open());
}

TEST_F(WelcomeTest, AClosedGreetingIsLetGoAndComesAgain) {
    desktop.press("esc");
    EXPECT_TRUE(greeting.expired());
    // The hook still runs for this window and has to cope with a greeting that is already gone.
    EXPECT_TRUE(desktop.open<ProbeApp>()->window_is_open());
    EXPECT_TRUE(Preferences::welcome());
    EXPECT_EQ(saved(), "");
}

TEST_F(WelcomeTest, TakingTheTourTurnsTheGreetingOff) {
    // Three steps over three buttons lead round to the first one again, so Enter takes the tour.
    // Tab and the arrow keys move the focus alike.
    for (const char* key : {"tab", "down", "right", "enter"})
        desktop.press(key);
    EXPECT_TRUE(Tour::running());
    EXPECT_TRUE(greeting.expired());
    EXPECT_THAT(saved(), HasSubstr("welcome=no"));
}

TEST_F(WelcomeTest, TheThirdButtonTurnsTheGreetingOffAndOn) {
    // One step left of the first button wraps round to the third.
    desktop.press("left");
    desktop.press("space");
    EXPECT_EQ(desktop.last_notice(), "Welcome stays in the start menu");
    EXPECT_THAT(saved(), HasSubstr("welcome=no"));
    Welcome::greet();
    // No window at all means both that the button closed the greeting and that greet() opened no
    // new one.
    EXPECT_TRUE(desktop.wm().windows().empty());

    const auto welcome = desktop.open<Welcome>();
    desktop.click(middle_of(STARTUP));
    EXPECT_EQ(desktop.last_notice(), "Welcome opens at startup again");
    EXPECT_THAT(saved(), HasSubstr("welcome=yes"));
    EXPECT_TRUE(welcome->window_is_open());
}

TEST_F(WelcomeTest, APressThatEndsElsewhereOnlyMovesTheFocus) {
    // Pressing on one button and releasing on another triggers neither, but the focus stays where
    // the press began. That is why Enter then closes the greeting without starting the tour.
    desktop.drag(middle_of(LATER), middle_of(TOUR));
    EXPECT_FALSE(greeting.expired());
    desktop.press("enter");
    EXPECT_TRUE(greeting.expired());
    EXPECT_FALSE(Tour::running());
}

} // namespace

// The banner's texts end in an ellipsis where the clip would cut them, and a paragraph cut short by the buttons ends in
// one rather than mid-sentence.
TEST_F(WelcomeTest, TextsCutShortEndInAnEllipsis) {
    for (const Size size : {Size{320, 240}, Size{240, 560}, Size{480, 320}}) {
        SCOPED_TRACE(testing::Message() << size);
        const WelcomePage page{size};
        for (const auto& line : page.banner_lines())
            EXPECT_LE(line.box.right(), page.banner_clip().right()) << line.text;
        const auto lines = page.paragraph_lines();
        // Needed before back(), which must not be called on an empty list.
        ASSERT_FALSE(lines.empty());
        EXPECT_THAT(lines.back().text, testing::AnyOf(testing::EndsWith("."), testing::EndsWith("…")));
        for (const auto& line : lines)
            EXPECT_LE(line.box.right(), size.width - 24) << line.text;
    }
}

// Where the buttons' labels are cut, the Keys button lists what each of them does, and S turns the greeting off.
TEST_F(WelcomeTest, ASmallWindowListsTheKeysOfItsButtons) {
    desktop.resize({Window::MIN_W, Window::MIN_H});
    const auto boxes = desktop.window().app()->layout_boxes();
    const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
    ASSERT_NE(keys, boxes.end());
    EXPECT_THAT(keys->tip, testing::IsSupersetOf({"T  take the tour", "Esc  not now", "S  show at startup or not"}));
    EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
    // Compared with the value before the key, as S switches the setting over rather than setting
    // it to a fixed value.
    const bool greeted = Preferences::welcome();
    desktop.press("s");
    EXPECT_NE(Preferences::welcome(), greeted);
}
