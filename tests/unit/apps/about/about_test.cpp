#include <gmock/gmock.h>

#include "apps/about/about.h"
#include "apps/tour/tour.h"
#include "lib/desktop/keys_button.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/desktop/told_texts.h"

namespace {

class AboutTest : public testing::Test {
protected:
    ~AboutTest() override { Tour::stop(); }

    bool starts_tour(const MouseEvent& event) {
        Tour::stop();
        about->mouse(event);
        return Tour::running();
    }
    bool press_starts_tour(int x, int y) { return starts_tour({MouseEvent::Kind::DOWN, x, y, MouseButton::LEFT}); }

    int bar_width(int64_t used, int64_t total) {
        desktop.machine().memory = {.total_bytes = total, .used_bytes = used};
        desktop.skip(TICKS_PER_SECOND);
        return count_pixels(desktop.canvas(), Rect::at(0, 408, 560, 1), Theme::accent());
    }

    TestDesktop desktop;
    std::shared_ptr<About> about = desktop.open<About>();
};

TEST_F(AboutTest, TheButtonStartsTheTourOnlyWhileItIsDrawn) {
    EXPECT_TRUE(press_starts_tour(404, 20));
    EXPECT_TRUE(press_starts_tour(535, 49));
    EXPECT_FALSE(press_starts_tour(536, 20));
    EXPECT_FALSE(starts_tour({MouseEvent::Kind::UP, 450, 30}));

    for (const auto& [width, drawn] : {std::pair{535, true}, {534, false}}) {
        Tour::stop();
        desktop.resize({width, 580});
        EXPECT_EQ(desktop.pixel({450, 22}) == Theme::accent(), drawn);
        EXPECT_EQ(press_starts_tour(450, 22), drawn);
    }
    desktop.press("shift+t");
    EXPECT_TRUE(Tour::running());
}

// A narrow window cuts each text with "…" short of the right margin, and not in the middle of a letter at its edge.
TEST_F(AboutTest, ANarrowWindowCutsItsTextsShortOfTheMargin) {
    for (const int width : {Window::MIN_W, 330}) {
        desktop.resize({width, 580});
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << width;
        const Rect margin = Rect::between(width - 20, 0, width, 580);
        for (const Color ink : {Theme::TEXT, Theme::DIM})
            EXPECT_EQ(count_pixels(desktop.canvas(), margin, ink), 0) << width;
    }
}

// Each text of the page is told as it is drawn, so that the layout check measures it at every size; a text that the
// scrolled window's edge crosses is a scroll away and not told.
TEST_F(AboutTest, TellsEachTextAsItIsDrawn) {
    const auto texts = [&] {
        auto told = told_texts(*about);
        told.erase("banner");
        return told;
    };
    // The name, the version, the button, both cards' headings and six lines, the credits' heading and five rows of
    // two, and the memory line.
    EXPECT_EQ(texts().size(), 2 + 1 + 2 * 7 + 1 + 10 + 1u);
    EXPECT_EQ(texts()["tour"], "Take the tour  (T)");
    EXPECT_EQ(texts()["memory"], About::memory_line());
    for (const Size size : USERS_SIZES) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
        for (const auto& [name, text] : texts())
            EXPECT_NE(text, "") << name << " at " << size;
    }
    desktop.resize({240, 560});
    EXPECT_EQ(texts()["credit 0"], "the C++ compil…");
    EXPECT_EQ(texts()["name"], "Vel…");
    desktop.resize({Window::MIN_W, 580});
    EXPECT_FALSE(texts().contains("name"));
}

// The credits at the bottom of the page are in reach of the wheel, and the tour button moves with the page.
TEST_F(AboutTest, AShortWindowScrollsThePage) {
    desktop.resize({560, Window::MIN_H});
    const Canvas top = desktop.canvas();
    for (int step = 0; step < 20; ++step)
        desktop.wheel({100, 60}, 1);
    EXPECT_NE(first_difference(top, desktop.canvas()), "");
    EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
    EXPECT_FALSE(press_starts_tour(450, 22));
    const auto boxes = about->layout_boxes();
    const auto last_credit = std::ranges::find(boxes, "credit 4", &App::LayoutBox::name);
    ASSERT_NE(last_credit, boxes.end());
    EXPECT_TRUE(Rect::at(0, 0, 560, Window::MIN_H).contains(last_credit->rect));
    EXPECT_FALSE(last_credit->rect.empty());
}

TEST_F(AboutTest, TheMemoryPanelFollowsTheMachine) {
    EXPECT_NEAR(bar_width(64 * MIB, 256 * MIB), 128, 2);
    EXPECT_NEAR(bar_width(0, 0), 4, 2);
    EXPECT_NEAR(bar_width(2 * MIB, MIB), 512, 2);

    desktop.machine().memory = {.total_bytes = 990 * MIB, .used_bytes = 38 * MIB - 1};
    desktop.skip(125 * TICKS_PER_SECOND);
    EXPECT_THAT(About::memory_line(),
                testing::MatchesRegex("37 MB of 990 MB in use   •   [0-9]+ garbage collections   •   up 2 min"));
}

// Where the tour button has no room beside the name, or the scroll has taken it away, the Keys button at the corner
// lists its key, and F1 shows the list.
TEST_F(AboutTest, TheTourIsWithinReachOrItsKeyListedAtEverySizeAndScroll) {
    const struct {
        Size client;
        int wheel;
        bool button;
    } CASES[] = {{{560, 580}, 0, true},
                 {{Window::MIN_W, Window::MIN_H}, 0, false},
                 {{320, 240}, 0, false},
                 {{240, 560}, 0, false},
                 {{560, 300}, 2, false}};
    for (const auto& [client, wheel, button] : CASES) {
        SCOPED_TRACE(testing::Message() << client << " scrolled " << wheel);
        desktop.resize(client);
        desktop.wheel({client.width / 2, client.height / 2}, wheel);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
        const auto boxes = about->layout_boxes();
        const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        EXPECT_EQ(keys == boxes.end(), button);
        if (keys == boxes.end())
            continue;
        EXPECT_THAT(keys->tip, testing::Contains("T  take the tour"));
        const auto pixels = [&] {
            const auto shown = desktop.canvas().px();
            return std::vector<Color>(shown.begin(), shown.end());
        };
        const std::vector<Color> before = pixels();
        desktop.press("f1");
        EXPECT_NE(pixels(), before);
        desktop.press("f1");
        desktop.wheel({client.width / 2, client.height / 2}, -wheel);
    }
}

} // namespace
