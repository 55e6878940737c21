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

// A label is drawn whole and cut three pixels outside its button.
TEST_F(WelcomeTest, InTheNarrowestWindowALabelIsCutJustOutsideItsButton) {
    const WelcomePage narrowest{{Window::MIN_W, 372}};
    Canvas canvas(Window::MIN_W, 372, Gfx::BLACK);
    narrowest.draw(canvas, {.chosen = TOUR, .hot = std::nullopt, .opens_at_startup = true});
    const Rect box = narrowest.rect(LATER);
    const auto window_colored = [&](int x) {
        return count_pixels(canvas, Rect::at(x, box.top(), 1, box.height()), Theme::WINDOW) == box.height();
    };
    EXPECT_TRUE(window_colored(box.left() - 4) && window_colored(box.right() + 3));
    EXPECT_FALSE(window_colored(box.left() - 2) || window_colored(box.right() + 1));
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
