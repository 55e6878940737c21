/*
 * Runs a whole desktop on a test machine and judges it by the pixels on its screen. The largest
 * test performs random actions, draws a frame from the recorded damage, then damages everything
 * and draws again: a pixel that differs was left stale by the first drawing. Tests of how much
 * gets written first paint the screen white behind the compositor's back and count what stays
 * white. Others hold the banner, the pointer, glass and names that are too long to their looks,
 * and the last checks the damage list by itself.
 */
#include <gtest/gtest.h>

#include "lib/base/dice.h"
#include "lib/desktop/damage.h"
#include "lib/input/keyboard.h"
#include "lib/input/mouse.h"
#include "lib/input/scancode.h"
#include "lib/system/preferences.h"
#include "lib/ui/ui.h"
#include "tests/support/desktop/probe_app.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/machine/allocations.h"

namespace {

// Does to a desktop, at random, everything that a user, an app or a program can do to it.
class Fidget {
public:
    // The seed fixes the whole run of actions, so a failing session can be repeated. The desktop
    // must outlive this object, which keeps references to it and its window manager.
    Fidget(TestDesktop& desktop, int seed) : desktop_(desktop), wm_(desktop.wm()), dice_(seed) {}

    void act() {
        // Repeats set the odds: of 16 entries move has three, and grab, key and meddle have two
        // each.
        constexpr void (Fidget::*ACTIONS[])() = {
            &Fidget::grab,       &Fidget::grab,    &Fidget::move,     &Fidget::move,
            &Fidget::move,       &Fidget::release, &Fidget::click,    &Fidget::key,
            &Fidget::key,        &Fidget::open,    &Fidget::meddle,   &Fidget::meddle,
            &Fidget::toggle_alt, &Fidget::wheel,   &Fidget::decorate, &Fidget::pass_time,
        };
        (this->*pick(ACTIONS))();
    }

private:
    template <typename Choices>
    auto pick(const Choices& choices) -> std::decay_t<decltype(choices[0])> {
        // The choices must not be empty, since a roll of 0 throws. The return type makes this a
        // copy, so the caller's choice is no reference into a list that closing or focusing a
        // window may change.
        return choices[dice_.roll(count_of(choices))];
    }

    // One time in four on an edge, because the mouse cuts it to the screen.
    Point anywhere() { return {dice_.roll(wm_.w() * 5 / 4) - wm_.w() / 8, dice_.roll(wm_.h() * 9 / 8) - wm_.h() / 8}; }
    // From 20 up to 19 more than the screen's side, so a window can be larger than the screen.
    Size any_size() { return {20 + dice_.roll(wm_.w()), 20 + dice_.roll(wm_.h())}; }
    // Up to 39 copies of one character, and at times an empty string.
    std::string any_text() { return std::string(dice_.roll(40), "Wij_"[dice_.roll(4)]); }
    void report(Point place, uint8_t buttons) { wm_.mouse().move_to(place.x, place.y, buttons); }

    // Keeps the buttons as they are, so after grab() this drags the window until something
    // releases it.
    void move() { report(anywhere(), wm_.mouse().buttons()); }
    void release() { report(wm_.mouse().position(), 0); }
    void wheel() { wm_.mouse().move_to(wm_.mouse().x(), wm_.mouse().y(), wm_.mouse().buttons(), dice_.roll(3) - 1); }

    void grab() {
        if (wm_.windows().empty())
            return;
        const auto window = pick(wm_.windows());
        // The title bar is listed twice, so half of the grabs start a drag by it; the rest take
        // the resize grip or one of the three lights.
        const Point handles[] = {window->title_bar().center(), window->title_bar().center(), window->grip().center(),
                                 window->light_center(Window::Light(dice_.roll(3)))};
        // Without this, a button still held from an earlier grab would make the next report a drag
        // and not a new press.
        release();
        report(pick(handles), Mouse::LEFT);
    }

    void click() {
        // Half of the clicks go to the row 20 pixels above the bottom edge, where the taskbar is.
        const Point place = dice_.roll(2) ? anywhere() : Point{dice_.roll(wm_.w()), wm_.h() - 20};
        // The first report brings the pointer there with no button held, which ends a drag that is
        // under way; the press and release then happen in one place.
        for (const uint8_t buttons : {uint8_t{0}, Mouse::LEFT, uint8_t{0}})
            report(place, buttons);
    }

    void key() {
        constexpr KeyEvent KEYS[] = {
            {Key::SUPER},
            {Key::DOWN},
            {Key::UP},
            {Key::RIGHT},
            {Key::PAGE_DOWN},
            {Key::ENTER},
            {Key::ESC},
            {.key = Key::TAB, .alt = true},
            {.key = Key::TAB, .alt = true},
            {.key = Key::W, .ctrl = true},
            {.key = Key::D, .ctrl = true, .alt = true},
        };
        wm_.key(pick(KEYS));
    }

    // Alt is read back from the keyboard, so it is pressed when up and released when down. It can
    // stay held over many frames and other actions.
    void toggle_alt() { wm_.keyboard().feed(Scancode::ALT | (wm_.keyboard().alt_held() ? Scancode::RELEASE : 0)); }

    void open() {
        auto app = std::make_shared<ProbeApp>();
        app->size = any_size();
        app->name = any_text();
        wm_.open(app);
    }

    void meddle() {
        if (wm_.windows().empty())
            return;
        const auto window = pick(wm_.windows());
        // The cast needs each window to hold a ProbeApp. open(), install_apps() and the test's
        // "Settings" entry all make that type; another kind of app here would make it undefined.
        auto& app = static_cast<ProbeApp&>(*window->app());
        switch (dice_.roll(8)) {
        case 0: return window->move_to(anywhere());
        case 1: return window->resize(any_size());
        case 2: return wm_.minimize(window);
        case 3: return wm_.maximize(window);
        case 4: return wm_.focus(window);
        case 5: return wm_.close(window);
        // The name changes with no call to invalidate(), so the next frame has to find the change
        // by itself. The colour below is announced.
        case 6: app.name = any_text(); return;
        // The largest value, 13 * (2**20 - 1), stays below 2**24 and so fits the three colour
        // bytes.
        default: app.color = Gfx::opaque(dice_.roll(1 << 20) * 13); return app.invalidate();
        }
    }

    void decorate() {
        switch (dice_.roll(8)) {
        case 0: return wm_.show_caption(any_text(), any_text() + " " + any_text(), any_text());
        case 1: return wm_.hide_caption();
        case 2: return wm_.announce(any_text());
        case 3: return Preferences::set_accent(dice_.roll(6));
        case 4: return install_apps();
        // Takes three of the eight rolls, 5 to 7.
        default: return wm_.notify(any_text());
        }
    }

    void install_apps() {
        // From 0 to 59 names, among which there may be empty and equal ones.
        std::vector<std::string> names(dice_.roll(60));
        for (std::string& name : names)
            name = any_text();
        Velmar::set_installed_apps(names, [](const std::string&) { return std::make_shared<ProbeApp>(); });
    }

    void pass_time() {
        Clock::set_show_seconds(dice_.roll(2));
        Clock::set_twelve_hour(dice_.roll(2));
        // The clock is set outright, so it can jump back as well as forward, and the date can
        // change either way between two days.
        desktop_.machine().set_clock({{2026, 12, 1 + dice_.roll(2)}, dice_.roll(24), 7, dice_.roll(60)});
        desktop_.machine().advance(dice_.roll(200));
    }

    TestDesktop& desktop_;
    WM& wm_;
    Dice dice_;
};

struct Session {
    Size screen;
    int seed, frames;
};

class FullRepaint : public testing::TestWithParam<Session> {};

TEST_P(FullRepaint, ChangesNoPixelWhateverHasHappened) {
    const auto [size, seed, frames] = GetParam();
    TestDesktop desktop({.screen = size, .apps = {Apps::entry<ProbeApp>("Settings")}});
    Fidget fidget(desktop, seed);
    for (int frame = 0; frame < frames; ++frame) {
        // One, two or three actions come before a frame, so changes also have to combine within
        // one drawing.
        for (int action = 0; action <= frame % 3; ++action)
            fidget.act();
        desktop.frame();
        // A copy, because the second frame draws into the same screen.
        const Canvas patched = desktop.screen();
        // Nothing happens between the two frames except this, so they must show the same state.
        desktop.wm().damage_all();
        desktop.frame();
        ASSERT_EQ(first_difference(patched, desktop.screen()), "") << "in frame " << frame;
    }
}

// The smaller screens get more frames. On the last, 7 pixels wide, even the smallest size that
// any_size() gives is wider than the screen.
INSTANTIATE_TEST_SUITE_P(Screens, FullRepaint,
                         testing::Values(Session{{1280, 720}, 1, 60}, Session{{800, 400}, 2, 150},
                                         Session{{800, 400}, 3, 150}, Session{{360, 640}, 4, 150},
                                         Session{{100, 100}, 5, 400}, Session{{7, 30}, 6, 400}));

TEST(Compositor, AnIdleFrameWritesNoPixelAndAllocatesNothing) {
    TestDesktop desktop({.apps = {Apps::entry<ProbeApp>("Settings")}});
    desktop.open<ProbeApp>();
    // Draws what opening the window left to do; otherwise the first counted frame would have work.
    desktop.frame();
    // Written straight to the canvas, so the compositor doesn't know of it and a pixel it writes
    // later shows up as no longer white.
    const_cast<Canvas&>(desktop.screen()).clear(Gfx::WHITE);

    const auto before = allocation_count();
    for (int frame = 0; frame < 200; ++frame) {
        desktop.machine().advance();
        desktop.wm().frame();
    }
    // The span covers the machine's advance() as well as the frame, so neither may allocate.
    EXPECT_EQ(allocation_count(), before);
    EXPECT_EQ(count_pixels(desktop.screen(), desktop.screen().bounds(), Gfx::WHITE), 1280 * 720);
}

TEST(Compositor, MovingThePointerWritesOnlyItsTwoBoxes) {
    TestDesktop desktop;
    desktop.frame();
    const_cast<Canvas&>(desktop.screen()).clear(Gfx::WHITE);
    desktop.point({1275, 715});
    // The box the pointer leaves is whole, 14 by 22. The new one starts 5 pixels from the right
    // and bottom edges and is cut to 5 by 5, so 308 + 25 pixels lose their white.
    EXPECT_EQ(count_pixels(desktop.screen(), desktop.screen().bounds(), Gfx::WHITE), 1280 * 720 - 14 * 22 - 5 * 5);
}

TEST(Compositor, TheBannerShowsAtOnceAndGoesWithTheNextFrame) {
    TestDesktop desktop;
    desktop.frame();
    const Canvas before = desktop.screen();
    desktop.wm().announce("Busy");
    // Read before any frame is drawn, so announce() itself must have put the banner on the screen.
    // The mask leaves only the colour bits to compare.
    EXPECT_EQ(count_pixels(desktop.screen(), Rect::at(0, 16, 1280, 40), Theme::YELLOW & Gfx::RGB_BITS), 3 * 20);
    desktop.frame();
    EXPECT_EQ(first_difference(desktop.screen(), before), "");
}

// What is copied to the screen under the arrow goes with the arrow, or the screen would be without it until the end of
// the frame. The banner is copied outside any frame, so there it would stay without it until the next.
TEST(Compositor, ThePointerStaysOnTopOfWhatIsPresentedUnderIt) {
    constexpr Color OUTLINE = 0x101018;
    TestDesktop desktop;
    desktop.point({640, 30});
    const Color beside = desktop.screen().get(630, 30);
    desktop.wm().announce("Busy");
    // Ten pixels left of the arrow's tip the banner must show, which proves that it was drawn at
    // this height; the tip itself must keep its outline.
    EXPECT_NE(desktop.screen().get(630, 30), beside);
    EXPECT_EQ(desktop.screen().get(640, 30), OUTLINE);
}

TEST(Compositor, GlassShowsTheWallpaperAndNotTheWindowBehindIt) {
    TestDesktop desktop;
    desktop.press("super");
    const Color over_wallpaper = desktop.screen().get(600, 400);
    desktop.open<ProbeApp>();
    EXPECT_EQ(desktop.screen().get(600, 400), over_wallpaper);
    // A wallpaper that doesn't have the screen's size is refused.
    EXPECT_THROW(desktop.wm().set_wallpaper(std::make_shared<Canvas>(10, 10)), ArgumentError);
}

// A name too long for its room: the taskbar keeps its beginning and cuts it at the button's end; the title bar and the
// switcher centre it and cut it at both ends, so a longer ending moves its beginning; a desktop label keeps its
// beginning and is cut at its tile's edges, which it never passes.
TEST(Compositor, CutsANameTooLongForItsRoomAsEachPlaceDoes) {
    TestDesktop desktop;
    const auto app = desktop.open<ProbeApp>();
    desktop.resize({Window::MIN_W, Window::MIN_H});
    desktop.window().move_to({400, 60});
    // Alt stays held from here on, so the switcher that alt+tab opens is still up in the screens
    // taken below.
    desktop.wm().keyboard().feed(Scancode::ALT);
    desktop.press("alt+tab");
    // Puts one name on the app and on a desktop shortcut, so one frame shows it in all four
    // places. The lambda returns the screen by value, so later calls don't change earlier results.
    const auto screen_named = [&](std::string name) {
        app->name = name;
        desktop.wm().set_shortcuts({}, {{name, {}}});
        desktop.frame();
        return desktop.screen();
    };
    const std::string name = "A title that is much too long for its room";
    const Canvas shorter = screen_named(name), longer = screen_named(name + ", and even longer");
    const Canvas brief = screen_named("A");
    // The taskbar's title room, from (104, bar_top + 16), is 112 pixels, which holds this much of the name.
    const std::string cut = UI::ellipsis(name, 112);
    const Canvas beginning = screen_named(cut);
    // The area's right and bottom edges are exclusive.
    const auto differs = [](const Canvas& one, const Canvas& other, Rect area) {
        for (int y = area.top(); y < area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x)
                if (one.get(x, y) != other.get(x, y))
                    return true;
        return false;
    };
    const Rect frame = desktop.window().frame();
    // A strip 20 pixels wide where the title's room begins. A centred name that is cut there shows
    // another part of itself when its ending grows.
    const Rect title_start = Rect::at(frame.left() + 70, frame.top(), 20, Window::TITLE_H);
    // The switcher's panel, 128 by 116 and centred in the work area; the strip below is the
    // beginning of its name line.
    const Rect panel = desktop.wm().work_area().centered({128, 116});
    const Rect switcher_start = Rect::at(panel.left() + 18, panel.top() + 76, 20, 18);
    // The 18 pixels between the screen's edge and the first tile, level with its label.
    const Rect left_of_label = Rect::at(0, 12 + 66, 18, 18);
    const int bar_top = desktop.wm().bar_top();
    EXPECT_FALSE(differs(shorter, longer, Rect::between(0, bar_top, 1280, 720)));
    EXPECT_TRUE(cut.ends_with("…"));
    EXPECT_FALSE(differs(shorter, beginning, Rect::at(104, bar_top, 112, 48)));
    EXPECT_TRUE(differs(shorter, longer, title_start));
    EXPECT_TRUE(differs(shorter, longer, switcher_start));
    // Compared with the one-letter name, which can't reach this far, so a long label that spilled
    // to the left would show.
    EXPECT_FALSE(differs(shorter, brief, left_of_label));
    const Rect label = Rect::at(18, 12 + 66, 96, 18);
    // Proves that the label is drawn inside this rectangle; without it, the equality that follows
    // could hold for an empty area.
    EXPECT_TRUE(differs(shorter, brief, label));
    EXPECT_FALSE(differs(shorter, screen_named(UI::ellipsis(name, label.width(), Gfx::SMALL)), label));
}

TEST(Damage, JoinsCutsAndDropsRectangles) {
    const auto edges = Rect::between;
    const struct {
        std::vector<Rect> added, listed;
    } CASES[] = {
        {{edges(-50, -50, 50, 50), edges(5, 5, 5, 9), edges(2000, 0, 2010, 10)}, {edges(0, 0, 50, 50)}},
        {{edges(0, 0, 10, 10), edges(10, 0, 20, 10)}, {edges(0, 0, 10, 10), edges(10, 0, 20, 10)}},
        {{edges(0, 0, 10, 10), edges(5, 0, 15, 10), edges(2, 2, 4, 4)}, {edges(0, 0, 15, 10)}},
        {{edges(0, 0, 100, 100), edges(50, 50, 150, 150)},
         {edges(0, 0, 100, 100), edges(50, 100, 150, 150), edges(100, 50, 150, 100)}},
    };
    Damage damage({1280, 720});
    // The edges are left, top, right, bottom. The first case is cut to the screen and loses its
    // empty and outside rectangles. Neighbours that only touch stay apart, while overlapping ones
    // whose union is a rectangle join. In the last case the second square loses its shared corner
    // and is listed as two strips, so no pixel is in the list twice.
    for (const auto& [added, listed] : CASES) {
        for (const Rect rect : added)
            damage.add(rect);
        // take() also empties the list, which lets one Damage serve all the cases.
        EXPECT_EQ(damage.take(), listed);
    }
    // Adds one rectangle more than the list holds, none touching another. They collapse into the
    // box around all of them: with a MOST of 10 the last spans 200 to 205 across and 10 to 15
    // down.
    for (int index = 0; index <= Damage::MOST; ++index)
        damage.add(Rect::at(20 * index, index, 5, 5));
    EXPECT_EQ(damage.take(), std::vector{edges(0, 0, 205, 15)});
}

} // namespace
