#include <gtest/gtest.h>

#include "lib/base/dice.h"
#include "lib/base/text.h"
#include "os/registry/registry.h"
#include "tests/support/lan/networked_desktop.h"

namespace {

// Works the focused app's window without knowing anything about it.
class Monkey {
public:
    explicit Monkey(TestDesktop& desktop) : desktop_(desktop) {}

    void act() {
        switch (dice_.roll(12)) {
        case 0: return desktop_.resize(any_size());
        case 1: return desktop_.skip(dice_.roll(300));
        case 2: return desktop_.wheel(inside(), dice_.roll(9) - 4);
        case 3: return desktop_.drag(inside(), inside() + inside() - inside(), any_button());
        case 4: return desktop_.double_click(inside());
        case 5:
        case 6: return desktop_.click(inside(), any_button());
        default:
            for (int keys = 0; keys < 4 && desktop_.wm().focused(); ++keys)
                desktop_.window().call([&](App& app) { app.key(any_key()); });
            return desktop_.skip(1);
        }
    }

private:
    // The extremes come often, because that is where layouts break.
    Size any_size() { return {dice_.roll(3) ? dice_.roll(1000) : 0, dice_.roll(3) ? dice_.roll(700) : 0}; }
    Point inside() { return {dice_.roll(desktop_.canvas().w()), dice_.roll(desktop_.canvas().h())}; }
    MouseButton any_button() { return dice_.roll(4) ? MouseButton::LEFT : MouseButton::RIGHT; }

    KeyEvent any_key() {
        constexpr int NAMED_KEYS = ordinal(Key::F12) - ordinal(Key::UP) + 1;
        switch (dice_.roll(6)) {
        case 0: return KeyEvent::typing(U"\n\n \t\b\x1B"[dice_.roll(6)]);
        case 1: return KeyEvent::with_ctrl(Key('a' + dice_.roll(26)));
        case 2: return {Key(ordinal(Key::UP) + dice_.roll(4))};
        case 3: return {.key = Key(ordinal(Key::UP) + dice_.roll(NAMED_KEYS)), .shift = dice_.roll(3) == 0};
        default: return KeyEvent::typing(' ' + dice_.roll(95));
        }
    }

    TestDesktop& desktop_;
    Dice dice_{2026};
};

class EveryApp : public testing::TestWithParam<Apps::Entry> {};

TEST_P(EveryApp, IsMadeWithoutAnyService) {
    const auto app = GetParam().make();
    EXPECT_NE(app->title(), "");
    EXPECT_NE(app->icon_glyph(), "");
}

TEST_P(EveryApp, SurvivesRandomInput) {
    NetworkedDesktop desktop({.apps = built_in_apps()});
    Monkey monkey(desktop);
    std::shared_ptr<App> app;
    for (int step = 0; step < 150; ++step) {
        if (!app || !app->window_is_open())
            app = Velmar::launch(std::string(GetParam().name));
        ASSERT_TRUE(app) << desktop.last_notice();
        desktop.wm().focus(app->window());
        app->window()->move_to({});
        monkey.act();
    }
    for (const auto& window : desktop.wm().windows())
        desktop.wm().close(window);
    desktop.frame();
}

std::string plain_name(const testing::TestParamInfo<Apps::Entry>& info) {
    std::string name(info.param.name);
    std::erase_if(name, [](char letter) { return !Text::is_letter(letter); });
    return name;
}

INSTANTIATE_TEST_SUITE_P(Registry, EveryApp, testing::ValuesIn(built_in_apps()), plain_name);

} // namespace
