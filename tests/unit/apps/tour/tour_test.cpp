/*
 * Drives the tour on a simulated desktop, where time passes only as a test skips ticks. The tour's
 * log lines serve as meeting points: a test runs until a step is logged, then presses, clicks,
 * closes or kills, and looks at windows, files, notices and caption. The later tests leave the
 * tour aside and check the demo's picture and layout, then its plasma and its choice of cell size
 * without a desktop.
 */
#include <gmock/gmock.h>

#include "apps/code/code.h"
#include "apps/tour/embedded.h"
#include "apps/tour/tour.h"
#include "apps/tour/tour_demo.h"
#include "lib/live/bindings/bindings.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

using testing::ElementsAre, testing::IsEmpty;

// Counts the keys that reach an app, which tells a key the tour used up from one it passed on.
class KeyCounter : public App {
public:
    void key(const KeyEvent&) override { ++keys; }

    int keys = 0;
};

class TourTest : public testing::Test {
protected:
    // The tour learns of keys and clicks through these two window manager hooks, so they have to
    // be in place before a test starts it.
    TourTest() {
        Bindings::install();
        desktop.wm().hooks().take_key = Tour::visitor_key;
        desktop.wm().hooks().before_press = Tour::visitor_took_over;
    }
    // This body runs before the members are destroyed, so the tour is stopped while its desktop
    // still exists.
    ~TourTest() override { Tour::stop(); }

    // In long strides, which is how a slow machine sees it.
    void run_until(const std::function<bool()>& condition) {
        // Gives up after 1000 strides of 50 ticks, 50,000 in all. The condition is asked before
        // each stride, so one that already holds costs no time.
        for (int frames = 0; frames < 1000 && !condition(); ++frames)
            desktop.skip(50);
        // The condition is asked once more here, so it must give the same answer when repeated.
        ASSERT_TRUE(condition());
    }
    void run_to(std::string_view log) {
        run_until([&] { return desktop.machine().logged(log); });
    }
    void run_frames(int count) {
        while (count-- > 0)
            desktop.skip(Tour::TYPE_TICKS);
    }

    std::vector<std::string> visible_titles() {
        std::vector<std::string> titles;
        for (const auto& window : desktop.wm().windows())
            if (window->visible())
                titles.push_back(window->app()->title());
        return titles;
    }

    TestDesktop desktop;
};

TEST_F(TourTest, RunsToItsEndAndSparesTheUsersFileAndWindow) {
    // The name is taken before the tour starts, so the tour has to save its program as tour2.rb.
    // Both files are compared at the end, after every window has been closed.
    desktop.files().write("tour.rb", "mine");
    const auto mine = desktop.open<KeyCounter>();
    Tour::start();
    // The notice comes while the tour is still going, so the caption must be up here and gone once
    // the end is logged.
    run_until([&] { return desktop.last_notice() == "Hello from a line typed at the prompt"; });
    EXPECT_TRUE(desktop.wm().caption_shown());
    run_to("tour: finished");

    EXPECT_FALSE(Tour::running());
    EXPECT_FALSE(desktop.wm().caption_shown());
    EXPECT_TRUE(mine->window()->minimized());
    EXPECT_THAT(visible_titles(), ElementsAre("Music", testing::StartsWith("Code — tour2.rb"), "Terminal — irb"));
    EXPECT_EQ(desktop.window().client(), Rect::at(664, 284, 600, 280));

    for (const auto& window : desktop.wm().windows())
        desktop.wm().close(window);
    EXPECT_EQ(desktop.files().read("tour.rb"), "mine");
    EXPECT_EQ(desktop.files().read("tour2.rb"), Embedded::TOUR_PROGRAM_RB);
}

TEST_F(TourTest, AKeyEndsItAfterTheGraceAndOnlyEscIsUsedUp) {
    // The number is how many of the second presses reach the app: none for esc, one for x.
    for (const auto& [key, passed_on] : {std::pair{"esc", 0}, {"x", 1}}) {
        Tour::start();
        desktop.frame();
        const auto app = desktop.open<KeyCounter>();
        // The grace includes its last tick: a key pressed now still goes to the app and the tour
        // runs on. One tick later the same key ends it, leaving the count at 1 for esc and 2 for
        // x.
        desktop.skip(Tour::GRACE_TICKS);
        desktop.press(key);
        EXPECT_TRUE(Tour::running());
        EXPECT_EQ(app->keys, 1);

        desktop.skip(1);
        desktop.press(key);
        EXPECT_FALSE(Tour::running());
        EXPECT_EQ(app->keys, 1 + passed_on);
        EXPECT_EQ(desktop.last_notice(), Tour::ENDED);
        EXPECT_FALSE(desktop.wm().caption_shown());
    }
}

TEST_F(TourTest, AClickEndsItAndNothingMoreHappens) {
    const Pid pid = Tour::start();
    run_to("tour: 3 of 5");
    run_frames(20);
    // Moving the pointer and turning the wheel do not count as taking over; only the press further
    // down does.
    desktop.move({100, 100});
    desktop.wheel({100, 100}, 1);
    ASSERT_TRUE(Tour::running());

    const auto editor = std::static_pointer_cast<Code>(desktop.window().app());
    // Kept from the middle of the typing, so that the comparison after 20 more frames shows that
    // not one more letter was typed.
    const std::string typed = editor->workspace().buffer().text();
    EXPECT_THAT(typed, testing::StartsWith("# Typ"));
    desktop.click({100, 100});
    run_frames(20);
    EXPECT_FALSE(desktop.sched().alive(pid));
    EXPECT_TRUE(desktop.machine().logged("tour: ended by the visitor\ntour: stopped"));
    EXPECT_EQ(editor->workspace().buffer().text(), typed);
    EXPECT_EQ(desktop.wm().windows().size(), 2);
}

TEST_F(TourTest, LetsGoOfEveryWindowThatIsClosedUnderIt) {
    Tour::start();
    for (int step = 1; step <= 4; ++step) {
        run_to(fmt::format("tour: {} of 5", step));
        run_frames(step == 1 ? 1 : 20);
        // A weak pointer, so the test does not keep the app alive itself. If it has expired a
        // frame after closing, the tour holds no reference either.
        const std::weak_ptr<App> app = desktop.window().app();
        desktop.close();
        desktop.frame();
        EXPECT_TRUE(app.expired()) << step;
    }
    // Losing its windows must not stop the tour: it still has to reach its end.
    run_to("tour: finished");
}

TEST_F(TourTest, ANewTourQuietlyReplacesTheOldOne) {
    Tour::start();
    desktop.frame();
    Tour::start();
    // This line comes from the first tour, while the running state and the caption below belong to
    // the second. A visitor ending the tour gets a notice, but a replacement gives none.
    run_to("tour: stopped");
    EXPECT_TRUE(Tour::running());
    EXPECT_TRUE(desktop.wm().caption_shown());
    EXPECT_THAT(desktop.notices(), IsEmpty());
}

TEST_F(TourTest, TheCaptionOfAKilledTourGoesAtTheNextKey) {
    const Pid pid = Tour::start();
    desktop.frame();
    // Ends the process through the scheduler instead of Tour::stop, so the caption is left for the
    // key hook to clear.
    desktop.sched().kill(pid);
    desktop.skip(100);
    desktop.press("x");
    EXPECT_FALSE(desktop.wm().caption_shown());
}

TEST_F(TourTest, TheDemoDrawsItsGemAndLogsItsRate) {
    desktop.open<TourDemo>();
    EXPECT_EQ(desktop.pixel({240, 140}), 0xFFA50F37);
    EXPECT_EQ(desktop.pixel({180, 104}), 0xFFFF5C8A);
    for (int frame = 0; frame < 9; ++frame)
        desktop.skip(5);
    desktop.close();
    EXPECT_TRUE(desktop.machine().logged("demo: 22 frames a second, cells of 4 pixels"));
}

TEST_F(TourTest, TheDemoDrawsInBothOfItsBandsAtEverySize) {
    desktop.open<TourDemo>();
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {480, 270}, {1280, 700}}) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    }
}

// The message is told where it is drawn in its band, cut by the band's ends as it scrolls through, and not at all
// while none of it is in view; no white of its letters lies outside what is told.
TEST_F(TourTest, TheDemoTellsThePartOfItsMessageThatIsInView) {
    const auto demo = desktop.open<TourDemo>();
    // Looks the box up afresh at each call, since the message scrolls, and gives nothing when the
    // demo tells no such box.
    const auto message = [&] {
        const auto boxes = demo->layout_boxes();
        const auto found = std::ranges::find(boxes, "message", &App::LayoutBox::name);
        return found == boxes.end() ? std::optional<App::LayoutBox>() : *found;
    };
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {800, 140}, {240, 560}}) {
        desktop.resize(size);
        // Four looks, 30 ticks apart, catch the message at different places in its scroll.
        for (int step = 0; step < 4; ++step) {
            desktop.skip(30);
            const auto told = message();
            ASSERT_TRUE(told) << size;
            EXPECT_EQ(told->cut, App::LayoutBox::Cut::CLIPPED);
            EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
            const Rect band = Rect::of(size).bottom_strip(TourDemo::BAND_H);
            // Equal counts mean that no white of the band lies outside the told box. The check for
            // more than zero keeps two empty counts from passing as equal.
            EXPECT_EQ(count_pixels(desktop.canvas(), band, Gfx::WHITE),
                      count_pixels(desktop.canvas(), told->rect, Gfx::WHITE))
                << size;
            EXPECT_GT(count_pixels(desktop.canvas(), told->rect, Gfx::WHITE), 0) << size;
        }
    }
}

TEST(Plasma, FillsCellsFromItsPalette) {
    EXPECT_EQ(Plasma::palette_color(64), Gfx::rgb(254, 6, 53));
    EXPECT_EQ(Plasma::palette_color(192), Gfx::rgb(62, 6, 155));
    // Neither side is a multiple of the cell size 4, so the cells at the right and bottom edges
    // are cut.
    Canvas canvas(95, 7);
    Plasma().draw(canvas, 4, 0);
    for (const auto& [x, entry] : {std::pair{0, 0}, {4, 29}, {8, 58}, {12, 84}, {92, 9}}) {
        // The cell at 92 would reach to 96 but the canvas ends at 95, so 3 by 4 pixels are
        // expected there, 12 instead of 16.
        const Rect cell = Rect::at(x, 0, 4, 4).intersection(canvas.bounds());
        EXPECT_EQ(count_pixels(canvas, cell, Plasma::palette_color(entry)), cell.area()) << x;
    }
    EXPECT_EQ(count_pixels(canvas, canvas.bounds(), Gfx::TRANSPARENT), 0);
}

// One cell object lives through all the rows, so each row starts from the state the earlier ones
// left, and its size is the one expected after its last frame. Thirty frames that take 61 ticks
// keep size 4, while thirty that take 60 bring it down to 2. There, frames of 7, 7 and 6 ticks
// change nothing, but three of 7 raise it to 4. After that even 99 frames of no duration do not
// bring 2 back, and nine more slow ones end at 8.
TEST(AdaptiveCell, NeverGoesBackToASizeThatWasTooSlow) {
    struct Stretch {
        int frames;
        Ticks duration;
        int size;
    };
    AdaptiveCell cell;
    for (const Stretch stretch : std::initializer_list<Stretch>{{29, 2, 4},
                                                                {1, 3, 4},
                                                                {29, 2, 4},
                                                                {1, 2, 2},
                                                                {99, 0, 2},
                                                                {2, 7, 2},
                                                                {1, 6, 2},
                                                                {3, 7, 4},
                                                                {99, 0, 4},
                                                                {9, 7, 8}}) {
        for (int frame = 0; frame < stretch.frames; ++frame)
            cell.count_frame(stretch.duration);
        EXPECT_EQ(cell.size(), stretch.size) << stretch.frames << " frames of " << stretch.duration;
    }
}

} // namespace
