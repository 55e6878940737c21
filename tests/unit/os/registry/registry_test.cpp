#include <gmock/gmock.h>

#include "apps/games/shell/brisolet_games.h"
#include "apps/race/race_board.h"
#include "lib/base/text.h"
#include "lib/desktop/keys_button.h"
#include "lib/desktop/layout_check.h"
#include "lib/live/bindings/bindings.h"
#include "lib/net/weather/weather_report.h"
#include "lib/platform/system_timer.h"
#include "lib/system/preferences.h"
#include "os/registry/registry.h"
#include "tests/support/lan/networked_desktop.h"
#include "tests/unit/os/registry/monkey.h"

namespace {

int setting(const char* variable, int by_default) {
    const char* value = std::getenv(variable);
    return value ? saturate<int>(Text::to_i(value)) : by_default;
}

// Makes every look at the precise time take a tick, so that an app which works until its time is up comes to an end.
// A reading during which the tick changes is taken again, and that second one must stand.
class HastyTimer final : public FakeDevice {
public:
    void plug_in() { FakeMachine::current().attach_ports(SystemTimer::PIT_COMMAND, 1, *this); }

    uint32_t read(uint64_t, int) override { return 0; }
    void write(uint64_t, int, uint32_t) override { FakeMachine::current().ticks += ++readings_ % 2; }

private:
    int64_t readings_ = 0;
} hasty_timer;

// The whole system but its drivers, in the hands of a monkey. SHAKE_SEED and SHAKE_EVENTS choose the run.
class ShakenDesktop : public NetworkedDesktop {
public:
    explicit ShakenDesktop(Size screen = {1280, 720}) : NetworkedDesktop({screen, built_in_apps(), launcher_games()}) {
        // Beforehand, because a sanitizer ends the process on the spot.
        fmt::print(stderr, "SHAKE_SEED={} SHAKE_EVENTS={}\n", seed_, events_);
        hasty_timer.plug_in();
        Bindings::install();
        RaceBoard::bind();
        ShareLink::install(share_link_hooks());
        answers_pings = true;
        names = {{std::string(WeatherReport::HOST), SERVER}, {"example.org", SERVER}};
        web_server = [](const std::string&) {
            return "HTTP/1.0 200 OK\r\n\r\nOslo|Sunny|+21°C|+20°C|40%|↗5km/h|1016hPa|06:00:01|20:00:02|12:00:03+0200";
        };
    }

    // An app that an exception closes raises it again from the frame. A failed task only leaves a line in the log.
    void shake(const std::function<void(Monkey&)>& move) {
        Monkey monkey(*this, seed_);
        while (monkey.events() < events_)
            ASSERT_NO_THROW(move(monkey)) << "after " << monkey.events() << " events";
        for (const auto& window : wm().windows())
            wm().close(window);
        frame();
        for (const std::string& line : Text::split(machine().serial, "\n"))
            EXPECT_FALSE(line.starts_with("task ")) << line;
    }

private:
    int seed_ = setting("SHAKE_SEED", 1), events_ = setting("SHAKE_EVENTS", 1000);
};

class EveryApp : public testing::TestWithParam<Apps::Entry> {};

TEST_P(EveryApp, IsMadeWithoutAnyService) {
    const auto app = GetParam().make();
    EXPECT_NE(app->title(), "");
    EXPECT_NE(app->icon_glyph(), "");
}

TEST_P(EveryApp, SurvivesTheMonkey) {
    ShakenDesktop desktop;
    std::shared_ptr<Window> window;
    desktop.shake([&](Monkey& monkey) {
        if (!window || !window->is_open())
            window = desktop.wm().open(GetParam().make());
        desktop.wm().focus(window);
        window->move_to({});
        monkey.work_app();
    });
}

// Apps that keep their picture between draws are the ones that can miss it.
TEST_P(EveryApp, RepaintsInANewAccent) {
    NetworkedDesktop desktop({.apps = built_in_apps(), .grouped_in_launcher = launcher_games()});
    hasty_timer.plug_in();
    const auto picture_after = [&](int first_accent, int second_accent) {
        Preferences::set_accent(first_accent);
        const auto window = Velmar::launch(std::string(GetParam().name))->window();
        desktop.advance(10);
        Preferences::set_accent(second_accent);
        desktop.frame();
        desktop.wm().close(window);
        return window->canvas();
    };
    constexpr int TEAL = 3, AMBER = 5;
    const Canvas changed = picture_after(TEAL, AMBER), unchanged = picture_after(AMBER, AMBER);
    const Color old_accent = Preferences::ACCENTS[TEAL].color;
    EXPECT_EQ(count_pixels(changed, changed.bounds(), old_accent),
              count_pixels(unchanged, unchanged.bounds(), old_accent));
}

std::string plain_name(const testing::TestParamInfo<Apps::Entry>& info) {
    std::string name(info.param.name);
    std::erase_if(name, [](char letter) { return !Text::is_letter(letter); });
    return name;
}

INSTANTIATE_TEST_SUITE_P(Registry, EveryApp, testing::ValuesIn(built_in_apps()), plain_name);

// The start menu and the desktop show the apps in the table's order; the launcher's games stay in the launcher, whose
// own list the registry keeps, and each of them is still made by name.
TEST(Registry, ListsTheAppsInTheirOrder) {
    using Names = std::vector<std::string>;
    NetworkedDesktop desktop({.apps = built_in_apps(), .grouped_in_launcher = launcher_games()});
    const Names menu{"Terminal", "Code",  "Files",     "Music",    "Calculator",     "System Monitor", "Clock",
                     "Paint",    "Notes", "Gem Miner", "Roda Rav", "Brisolet Games", "Weather",        "Vovu",
                     "Race",     "X-ray", "Settings",  "About",    "Welcome"};
    EXPECT_EQ(Velmar::app_names(), menu);
    EXPECT_EQ(Velmar::desktop_names(), Names(menu.begin(), menu.end() - 1));
    EXPECT_EQ(Apps::grouped_in_launcher().data(), BrisoletGames::GAME_NAMES.data());
    const Names grouped(Apps::grouped_in_launcher().begin(), Apps::grouped_in_launcher().end());
    EXPECT_EQ(grouped, (Names{"Chess", "Checkers", "Color Cube", "Theseus", "Rock Paper Scissors", "Tic-Tac-Toe",
                              "Skerrit-Mice"}));
    for (const std::string& name : grouped)
        EXPECT_NE(Apps::make(name), nullptr) << name;
    EXPECT_EQ(Velmar::all_app_names().size(), 26u);
}

// At the smallest size, at half the screen and maximized, before a game has begun and after, no two of the controls
// and texts that an app reports lie over one another, and none is cut by the window's edge.
TEST(Layouts, NoTwoBoxesOverlap) {
    NetworkedDesktop desktop({.apps = built_in_apps(), .grouped_in_launcher = launcher_games()});
    const int high = desktop.wm().work_area().height() - Window::TITLE_H;
    const Size sizes[] = {{Window::MIN_W, Window::MIN_H}, {640, high}, {1280, high}};
    for (const std::string_view name :
         {"Music", "Code", "Chess", "Checkers", "Theseus", "Color Cube", "Tic-Tac-Toe", "Rock Paper Scissors",
          "Gem Miner", "Roda Rav", "Calculator", "System Monitor", "Skerrit-Mice", "Vovu", "Clock"}) {
        const auto app = Velmar::launch(std::string(name));
        for (const bool begun : {false, true}) {
            if (begun) {
                desktop.press("1");
                desktop.advance(40);
            }
            for (const Size size : sizes) {
                desktop.resize(size);
                const auto boxes = app->layout_boxes();
                EXPECT_FALSE(boxes.empty()) << name;
                EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << name << " at " << size;
                for (size_t one = 0; one < boxes.size(); ++one) {
                    for (size_t other = one + 1; other < boxes.size(); ++other) {
                        // A label lies inside the control that holds it.
                        const bool kept = boxes[one].kind != App::LayoutBox::Kind::BAND &&
                                          boxes[other].kind != App::LayoutBox::Kind::BAND &&
                                          boxes[one].owner != boxes[other].name &&
                                          boxes[other].owner != boxes[one].name;
                        EXPECT_FALSE(kept && boxes[one].rect.intersects(boxes[other].rect))
                            << name << " at " << size << ": " << boxes[one].describe() << " and "
                            << boxes[other].describe();
                    }
                }
            }
        }
        desktop.close();
    }
}

// The list of keys's frame runs along its top.
bool keys_list_shown(NetworkedDesktop& desktop, Rect tip) {
    return count_pixels(desktop.canvas(), tip.with_height(1), Theme::BORDER) == tip.width();
}

// A user with no pointer reads the list of keys all the same: F1 shows it over the window and F1 hides it again, the
// pointer elsewhere, in every app that has the button of keys, at the sizes where the list has little room. The list
// covers nothing of its button, and none of its lines lies under the window's grip. While it is open it is the one
// thing under the pointer and the keys: a press on it hides it and reaches no control beneath, and so does a press
// beside it, on a control that the list leaves clear; Esc hides it, and any other key hides it before it acts, so that
// what the key does is never drawn beneath the list.
TEST(Layouts, F1ShowsAndHidesTheListOfKeys) {
    NetworkedDesktop desktop({.apps = built_in_apps(), .grouped_in_launcher = launcher_games()});
    const struct {
        std::string_view app, key;
    } APPS[] = {{"Code", "down"},    {"Files", "down"},          {"Paint", "c"},     {"Music", "up"},
                {"Clock", "l"},      {"System Monitor", "down"}, {"Settings", "f2"}, {"Welcome", "f2"},
                {"Gem Miner", "f2"}, {"Roda Rav", "f2"},         {"Race", "f2"},     {"Vovu", "f2"},
                {"About", "f2"}};
    for (const auto& [name, acting] : APPS) {
        const auto app = Velmar::launch(std::string(name));
        for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {320, 240}, {800, 140}}) {
            desktop.resize(size);
            desktop.move({1279, 719});
            const std::vector<App::LayoutBox> boxes = app->layout_boxes();
            const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
            if (keys == boxes.end())
                continue;
            const LayoutCheck::Tip list = LayoutCheck::tip(*keys, app->client_rect(), boxes);
            const Rect tip = list.rect;
            EXPECT_FALSE(tip.intersects(keys->rect)) << name << " at " << size;
            EXPECT_FALSE(LayoutCheck::grip_over(list, size)) << name << " at " << size << ": a line under the grip";
            const auto picture = [&](Rect area) {
                std::vector<Color> pixels;
                for (int y = area.top(); y < area.bottom(); ++y)
                    for (int x = area.left(); x < area.right(); ++x)
                        pixels.push_back(desktop.pixel({x, y}));
                return pixels;
            };
            const std::vector<Color> before = picture(tip);
            desktop.press("f1");
            EXPECT_NE(picture(tip), before) << name << " at " << size;
            EXPECT_GT(count_pixels(desktop.canvas(), tip.inset(1), Theme::PANEL), tip.inset(1).area() / 2)
                << name << " at " << size;
            EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << name << " at " << size;
            desktop.press("f1");
            EXPECT_EQ(picture(tip), before) << name << " at " << size;

            const auto shown = [&] { return keys_list_shown(desktop, tip); };
            desktop.press("f1");
            desktop.click(tip.center());
            EXPECT_FALSE(shown()) << name << " at " << size << " after a press on the list";
            desktop.move({1279, 719});
            EXPECT_EQ(picture(tip), before) << name << " at " << size << ": the press reached beneath the list";
            const auto beside = std::ranges::find_if(boxes, [&](const App::LayoutBox& box) {
                return box.kind == App::LayoutBox::Kind::CONTROL && box.name != KeysButton::NAME && !box.rect.empty() &&
                       !box.rect.intersects(tip) && app->client_rect().contains(box.rect);
            });
            if (beside != boxes.end()) {
                const std::vector<Color> control_before = picture(beside->rect);
                desktop.press("f1");
                desktop.click(beside->rect.center());
                EXPECT_FALSE(shown()) << name << " at " << size << " after a press beside the list";
                desktop.move({1279, 719});
                EXPECT_EQ(picture(beside->rect), control_before)
                    << name << " at " << size << ": the press beside the list reached " << beside->name;
                EXPECT_EQ(desktop.wm().windows().size(), 1u) << name << " at " << size;
            }
            desktop.press("f1");
            desktop.press("esc");
            EXPECT_FALSE(shown()) << name << " at " << size << " after Esc";
            EXPECT_EQ(picture(tip), before) << name << " at " << size;
            desktop.press("f1");
            ASSERT_TRUE(shown()) << name << " at " << size;
            desktop.press(acting);
            EXPECT_FALSE(shown()) << name << " at " << size << " after " << acting;
        }
        desktop.close();
    }
}

// One list at a time lies over the window: a file list that opens hides the list of keys, so that no key acts on a
// list beneath another, and closing the file list leaves none open.
TEST(Layouts, AFileListOpensInPlaceOfTheListOfKeys) {
    NetworkedDesktop desktop({.apps = built_in_apps(), .grouped_in_launcher = launcher_games()});
    for (const std::string_view name : {"Code", "Paint"}) {
        const auto app = Velmar::launch(std::string(name));
        for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {320, 240}}) {
            SCOPED_TRACE(testing::Message() << name << " at " << size);
            desktop.resize(size);
            desktop.move({1279, 719});
            const std::vector<App::LayoutBox> boxes = app->layout_boxes();
            const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
            ASSERT_NE(keys, boxes.end());
            const Rect tip = LayoutCheck::tip(*keys, app->client_rect(), boxes).rect;
            desktop.press("f1");
            ASSERT_TRUE(keys_list_shown(desktop, tip));
            desktop.press("ctrl+o");
            desktop.press("esc");
            EXPECT_FALSE(keys_list_shown(desktop, tip));
        }
        desktop.close();
    }
}

void shake_all_apps_together(Size screen) {
    int moves = 0;
    ShakenDesktop(screen).shake([&](Monkey& monkey) { ++moves % 3 ? monkey.work_app() : monkey.work_desktop(); });
}

TEST(WholeDesktop, SurvivesTheMonkey) {
    shake_all_apps_together({1280, 720});
}

TEST(NarrowDesktop, SurvivesTheMonkey) {
    shake_all_apps_together({390, 700});
}

} // namespace
