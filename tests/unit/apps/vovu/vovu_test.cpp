#include <gmock/gmock.h>

#include "apps/vovu/vovu.h"
#include "lib/ui/clipboard.h"
#include "lib/ui/ui.h"
#include "tests/support/desktop/told_texts.h"
#include "tests/support/lan/networked_desktop.h"
#include "tests/support/pictures/pictures.h"

namespace {

using testing::ElementsAre, testing::HasSubstr, testing::StartsWith;

struct VovuTest : testing::Test, NetworkedDesktop {
    // Datagrams to the ports 1 and 2 in turn, then the tick in which the viewer takes them.
    void traffic(int count) {
        arrive(count);
        advance(1);
    }
    void arrive(int count) {
        for (int i = 0; i < count; ++i)
            receive(frame(GATEWAY, UdpPacket{9, uint16_t(1 + network.capture().count() % 2)}));
    }

    const FrameList& list() const { return vovu->scene().list; }
    int64_t chosen() const { return list().chosen() ? list().chosen()->number : 0; }
    int64_t first_in_view() const { return list().rows().at(list().top())->number; }
    std::string status() const { return VovuPainter::status(vovu->scene()); }

    std::shared_ptr<Vovu> vovu = open<Vovu>();
};

TEST(VovuLayout, LeavesOutWhatHasNoRoom) {
    // The list's top and rows, then the detail area's top, height and rows.
    const auto heights = [](int height) {
        const VovuLayout layout({860, height});
        std::vector<int> numbers{layout.list.top(), layout.list_rows};
        if (layout.detail)
            numbers.insert(numbers.end(), {layout.detail->top(), layout.detail->height(), layout.detail_rows});
        return numbers;
    };
    // Without the chips the status has a line of its own over the list.
    EXPECT_THAT(heights(120), ElementsAre(68, 1));
    EXPECT_THAT(heights(249), ElementsAre(68, 7));
    EXPECT_THAT(heights(321), ElementsAre(84, 10));
    EXPECT_THAT(heights(322), ElementsAre(84, 4, 194, 120, 6));
    EXPECT_THAT(heights(560), ElementsAre(84, 9, 294, 258, 14));
    // A bar that leaves out a button keeps room at its end for the button of keys.
    for (const auto& [width, field, keys] : {std::tuple{200, 128, true},
                                             {333, 185, true},
                                             {334, 110, true},
                                             {361, 137, true},
                                             {362, 110, false},
                                             {860, 608, false}}) {
        EXPECT_EQ(VovuLayout({width, 560}).field.width(), field) << width;
        EXPECT_EQ(VovuLayout({width, 560}).keys.has_value(), keys) << width;
    }
    const auto narrow = VovuLayout({639, 560}).columns;
    EXPECT_EQ(narrow[6].x, narrow[4].x);
}

TEST_F(VovuTest, KeysChooseRowsAndEndFollowsAgain) {
    for (const char* key : {"home", "up", "down", "pgdn"})
        press(key);
    traffic(30);
    EXPECT_EQ(first_in_view(), 22);
    const std::pair<const char*, int> steps[] = {{"down", 22}, {"end", 0},  {"up", 30},  {"down", 30}, {"pgup", 21},
                                                 {"esc", 0},   {"pgdn", 9}, {"home", 1}, {"up", 1}};
    for (const auto& [key, number] : steps) {
        press(key);
        EXPECT_EQ(chosen(), number) << key;
    }
    traffic(1);
    EXPECT_EQ(first_in_view(), 1);
    press("end");
    EXPECT_EQ(first_in_view(), 23);
}

TEST_F(VovuTest, TheViewStaysOnItsFramesAsOldOnesLeave) {
    traffic(256);
    wheel({100, 120}, -80);
    click({100, 84 + 22 + 45});
    ASSERT_EQ(chosen(), 10);
    traffic(5);
    EXPECT_EQ(chosen(), 10);
    EXPECT_EQ(first_in_view(), 8);
    traffic(5);
    EXPECT_EQ(chosen(), 0);
    EXPECT_TRUE(vovu->scene().detail.lines().empty());
    EXPECT_EQ(first_in_view(), 11);
}

TEST_F(VovuTest, TakesNewFramesAtEveryTickUnlessPaused) {
    const auto frames_after = [&](int count) {
        arrive(count);
        advance(1);
        return list().taken_count();
    };
    EXPECT_EQ(frames_after(3), 3);
    EXPECT_EQ(frames_after(40), 43);
    EXPECT_EQ(frames_after(1), 44);
    press("f5");
    EXPECT_EQ(frames_after(2), 44);
    press("f5");
    EXPECT_EQ(frames_after(0), 46);
    // Each was described as it was taken, and painting its row does not describe it again, which would overwrite a
    // mark.
    const auto& frame = list().rows().back();
    EXPECT_EQ(frame->protocol, "UDP");
    EXPECT_EQ(frame->summary, "port 9 → 2, 0 bytes");
    const auto painted = [&] {
        Canvas whole(vovu->client_size());
        vovu->resized(vovu->client_size());
        vovu->draw(whole);
        return whole;
    };
    const Canvas described = painted();
    frame->summary = "marked";
    EXPECT_NE(first_difference(painted(), described), "");
    EXPECT_EQ(frame->summary, "marked");
}

TEST_F(VovuTest, FiltersPausesAndClears) {
    traffic(4);
    press("up");
    type("2");
    EXPECT_EQ(status(), "2 of 4 frames, listening");
    EXPECT_EQ(chosen(), 4);
    type("x");
    EXPECT_EQ(status(), "The filter does not know “2x”.");
    click(vovu->layout().chips[3].box.center());
    EXPECT_EQ(vovu->scene().field.text(), "dns");
    press("esc");

    press("f5");
    traffic(2);
    EXPECT_EQ(status(), "4 of 4 frames, paused");
    press("ctrl+l");
    click(vovu->layout().buttons[0].box.center());
    EXPECT_EQ(status(), "2 of 2 frames, listening");
}

TEST_F(VovuTest, PingsTheGatewayAndCopiesAFrame) {
    answers_pings = true;
    press("f6");
    advance(3);
    press("up");
    press("ctrl+c");
    EXPECT_EQ(last_notice(), "Frame 4 copied");
    EXPECT_THAT(Clipboard::text(),
                testing::AllOf(StartsWith("Frame     number 4, received"), HasSubstr("ICMP      Ping answer"),
                               HasSubstr("correct\n\n0000  52")));
    network.configure({});
    press("f6");
    EXPECT_EQ(last_notice(), "The network has no address yet.");
}

TEST_F(VovuTest, RepaintingPartsGivesTheSamePictureAsRepaintingAll) {
    const auto as_if_painted_whole = [&] {
        Canvas whole(vovu->client_size());
        vovu->draw(whole);
        return first_difference(canvas(), whole);
    };
    // Following the newest, the rows move up: by some, by none, by more than the view holds.
    for (const int count : {3, 4, 30, 1, 5, 0, 2})
        traffic(count);
    EXPECT_EQ(as_if_painted_whole(), "");
    type("udp");
    traffic(2);
    EXPECT_EQ(as_if_painted_whole(), "");
    press("up");
    traffic(3);
    press("ctrl+down");
    wheel({100, 120}, -1);
    move(vovu->layout().chips[1].box.center());
    EXPECT_EQ(as_if_painted_whole(), "");
}

// A column ends where the rows do, and one with no room for two characters is left out, so no title is cut mid-letter
// at the panel's edge.
TEST_F(VovuTest, InANarrowWindowTheColumnsEndWithTheRows) {
    traffic(3);
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {232, 300}, {420, 560}, {860, 560}}) {
        resize(size);
        const VovuLayout layout = vovu->layout();
        const Rect header = layout.list.top_strip(VovuLayout::HEAD_H);
        const Rect end = Rect::between(layout.list.right() - 12, header.top(), size.width, header.bottom());
        EXPECT_EQ(count_pixels(canvas(), end, Theme::DIM), 0) << size;
        EXPECT_THAT(layout_faults(), testing::IsEmpty()) << size;
    }
    resize({Window::MIN_W, Window::MIN_H});
    const auto columns = vovu->layout().columns;
    EXPECT_EQ(columns[2].room, 3 * UI::mono_w());
    EXPECT_EQ(columns[3].room, 0);
    EXPECT_EQ(columns[6].room, 0);
}

// The status, the titles, the rows, the detail lines and the hint are told as drawn, and each fits its box: empty and
// without a card, with frames, with one chosen, and paused behind a filter it cannot read. A window too low for the
// list of keys below its button keeps the list off the filter too.
TEST_F(VovuTest, AtEverySizeEachTextFitsItsBox) {
    traffic(30);
    std::vector<Size> sizes(std::begin(USERS_SIZES), std::end(USERS_SIZES));
    sizes.push_back({250, 120});
    for (const Size size : sizes) {
        resize(size);
        EXPECT_THAT(layout_faults(), testing::IsEmpty()) << size << " listening";
        press("up");
        EXPECT_THAT(layout_faults(), testing::IsEmpty()) << size << " with a frame chosen";
        press("esc");
    }
    press("f5");
    type("port 99999 %");
    for (const Size size : sizes) {
        resize(size);
        EXPECT_THAT(layout_faults(), testing::IsEmpty()) << size << " paused";
    }
    resize({860, 560});
    const auto texts = told_texts(*vovu);
    EXPECT_EQ(texts.at("Pause"), "Resume");
    EXPECT_EQ(texts.at("status"), "Paused. The filter does not know “%”.");
    EXPECT_EQ(texts.at("empty list"), "No frame fits the filter.");

    unplug();
    vovu = open<Vovu>();
    for (const Size size : sizes) {
        resize(size);
        EXPECT_THAT(layout_faults(), testing::IsEmpty()) << size << " without a card";
    }
}

// What F5 and the filter do shows at every size, in the status line: beside the chips, or on a line of its own where
// they leave it no room, with a card or without one.
TEST_F(VovuTest, APauseAndTheFiltersComplaintShowAtEverySize) {
    traffic(3);
    const auto status_line = [&] {
        const auto texts = told_texts(*vovu);
        const auto found = texts.find("status");
        return found == texts.end() ? std::string() : found->second;
    };
    for (const bool card : {true, false}) {
        if (!card) {
            unplug();
            vovu = open<Vovu>();
        }
        for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {240, 560}, {260, 180}, {320, 240}, {860, 560}}) {
            resize(size);
            const std::string listening = status_line();
            EXPECT_THAT(listening, HasSubstr(card ? "listening" : "No network card")) << size;
            press("f5");
            EXPECT_NE(status_line(), listening) << size;
            EXPECT_THAT(status_line(), HasSubstr("paused")) << size;
            press("f5");
            EXPECT_EQ(status_line(), listening) << size;
            type("zzz");
            EXPECT_THAT(status_line(), StartsWith("The filter")) << size;
            press("f5");
            EXPECT_THAT(status_line(), StartsWith("Paused. The filter")) << size << " paused behind a bad filter";
            press("f5");
            for (int typed = 0; typed < 3; ++typed)
                press("backspace");
        }
    }
}

// The hint in the empty detail pane is broken between words, each line beginning with one, at every width.
TEST_F(VovuTest, BreaksTheHintBetweenWords) {
    for (int width = Window::MIN_W; width <= 400; width += 10) {
        resize({width, 560});
        int lines = 0;
        for (const auto& [name, text] : told_texts(*vovu))
            if (name.starts_with("hint line ")) {
                ++lines;
                EXPECT_FALSE(text.empty() || text.starts_with(' ') || text.ends_with(' '))
                    << width << " '" << text << "'";
            }
        EXPECT_GT(lines, 0) << width;
    }
}

TEST_F(VovuTest, StopsTheCaptureForGoodWhenClosed) {
    close();
    vovu->tick();
    EXPECT_FALSE(network.capture().recording());
    unplug();
    vovu = open<Vovu>();
    EXPECT_EQ(status(), "No network card");
}

TEST_F(VovuTest, APingWithoutACardSaysThatThereIsNone) {
    unplug();
    vovu = open<Vovu>();
    press("f6");
    click(vovu->layout().buttons[1].box.center());
    EXPECT_THAT(notices(),
                testing::ElementsAre("This machine has no network card.", "This machine has no network card."));
}

} // namespace
