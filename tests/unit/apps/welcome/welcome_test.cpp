#include <gmock/gmock.h>

#include "apps/tour/tour.h"
#include "apps/welcome/welcome.h"
#include "lib/system/preferences.h"
#include "tests/support/desktop/probe_app.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

using testing::HasSubstr;
using enum WelcomePage::Button;

class WelcomeTest : public testing::Test {
protected:
    WelcomeTest() {
        desktop.wm().hooks().before_open = Welcome::step_aside;
        Welcome::greet();
        greeting = desktop.window().app();
    }
    ~WelcomeTest() override { Tour::stop(); }

    Point middle_of(WelcomePage::Button button) const { return page.rect(button).center(); }
    const std::string& saved() { return desktop.files().read("settings"); }

    TestDesktop desktop;
    std::weak_ptr<App> greeting;
    const WelcomePage page{{560, 372}};
};

TEST_F(WelcomeTest, TheButtonsShareTheWidth) {
    EXPECT_EQ(page.rect(TOUR), Rect::at(24, 292, 162, 34));
    EXPECT_EQ(page.rect(LATER), Rect::at(198, 292, 122, 34));
    EXPECT_EQ(page.rect(STARTUP), Rect::at(332, 292, 203, 34));
}

TEST_F(WelcomeTest, InTheSmallestWindowALabelStaysInsideItsButton) {
    const WelcomePage smallest{{Window::MIN_W, Window::MIN_H}};
    Canvas canvas(Window::MIN_W, Window::MIN_H, Gfx::BLACK);
    smallest.draw(canvas, {.chosen = TOUR, .hot = std::nullopt, .opens_at_startup = true});
    const Rect box = smallest.rect(LATER);
    for (int y = box.top(); y < box.bottom(); ++y)
        for (const int x : {box.left() - 2, box.right() + 1})
            EXPECT_EQ(canvas.get(x, y), Theme::WINDOW) << x << ", " << y;
}

TEST_F(WelcomeTest, OnlyTheGreetingStepsAside) {
    const auto asked_for = desktop.open<Welcome>();
    EXPECT_TRUE(greeting.expired());
    desktop.open<ProbeApp>();
    EXPECT_TRUE(asked_for->window_is_open());
}

TEST_F(WelcomeTest, AClosedGreetingIsLetGoAndComesAgain) {
    desktop.press("esc");
    EXPECT_TRUE(greeting.expired());
    EXPECT_TRUE(desktop.open<ProbeApp>()->window_is_open());
    EXPECT_TRUE(Preferences::welcome());
    EXPECT_EQ(saved(), "");
}

TEST_F(WelcomeTest, TakingTheTourTurnsTheGreetingOff) {
    for (const char* key : {"tab", "down", "right", "enter"})
        desktop.press(key);
    EXPECT_TRUE(Tour::running());
    EXPECT_TRUE(greeting.expired());
    EXPECT_THAT(saved(), HasSubstr("welcome=no"));
}

TEST_F(WelcomeTest, TheThirdButtonTurnsTheGreetingOffAndOn) {
    desktop.press("left");
    desktop.press("space");
    EXPECT_EQ(desktop.last_notice(), "Welcome stays in the start menu");
    EXPECT_THAT(saved(), HasSubstr("welcome=no"));
    Welcome::greet();
    EXPECT_TRUE(desktop.wm().windows().empty());

    const auto welcome = desktop.open<Welcome>();
    desktop.click(middle_of(STARTUP));
    EXPECT_EQ(desktop.last_notice(), "Welcome opens at startup again");
    EXPECT_THAT(saved(), HasSubstr("welcome=yes"));
    EXPECT_TRUE(welcome->window_is_open());
}

TEST_F(WelcomeTest, APressThatEndsElsewhereOnlyMovesTheFocus) {
    desktop.drag(middle_of(LATER), middle_of(TOUR));
    EXPECT_FALSE(greeting.expired());
    desktop.press("enter");
    EXPECT_TRUE(greeting.expired());
    EXPECT_FALSE(Tour::running());
}

} // namespace
