/*
 * Runs the weather app on a test desktop whose web server the fixture plays itself. The window
 * opens while the network has no address; configure() gives it one, which sets off the first
 * request, and settle() runs the desktop until no request is pending. After that a test reads the
 * station's message and report, the window's layout or its pixels. Each request leaves the place
 * it named in asked and is answered with whatever page holds at that moment.
 */
#include <gmock/gmock.h>

#include "apps/weather/weather.h"
#include "apps/weather/weather_icon.h"
#include "lib/net/weather/weather_report.h"
#include "tests/support/lan/networked_desktop.h"

namespace {

using testing::ElementsAre, testing::IsEmpty;

const std::string HOST(WeatherReport::HOST), OK = "HTTP/1.0 200 OK\r\n\r\n";

struct WeatherTest : testing::Test, NetworkedDesktop {
    WeatherTest() {
        // With empty settings the network has no address, so the app opened below has to wait for
        // configure().
        network.configure({});
        names = {{HOST, SERVER}};
        web_server = [this](const std::string& request) {
            // The place starts after the five characters of “GET /” and ends before the question
            // mark: “GET /La+Paz?…” is kept as “La+Paz”.
            asked.push_back(request.substr(5, request.find('?') - 5));
            return page;
        };
        weather = open<Weather>();
    }

    // The frame comes first to let the app start its request; without it asking() could still be
    // false and the wait would end before it began. A failed assertion leaves only this helper,
    // and the test goes on.
    void settle() {
        frame();
        ASSERT_TRUE(advance_until([&] { return !station().asking(); }));
    }

    const WeatherStation& station() const { return weather->station(); }
    std::string message() { return station().message(Velmar::net()); }

    std::string page = OK + "z|Sunny|+21°C|+20°C|40%|↗5km/h|1016hPa|06:00:01|20:00:02|12:00:03+0200";
    std::vector<std::string> asked;
    std::shared_ptr<Weather> weather;
};

TEST(WeatherIcon, TheFirstKeywordDecides) {
    using enum WeatherIcon::Kind;
    // Keywords have a fixed rank, whatever their order in the text: “Snow with thunder” is STORM
    // and “Mist, rain” is RAIN. Letter case does not count, and an empty condition is CLEAR.
    const std::pair<const char*, WeatherIcon::Kind> cases[] = {
        {"", CLEAR},          {"Partly cloudy", PARTLY}, {"Overcast", CLOUDY},        {"SLEET showers", SNOW},
        {"Mist, rain", RAIN}, {"Partly fog", FOG},       {"Snow with thunder", STORM}};
    for (const auto& [condition, kind] : cases)
        EXPECT_EQ(WeatherIcon::kind_of(condition), kind) << condition;
}

TEST_F(WeatherTest, AsksOnceByItselfWhenTheAddressComes) {
    EXPECT_EQ(message(), "Waiting for a network address…");
    // Enter without an address only changes the message: the list of requests at the end holds the
    // automatic one alone.
    press("enter");
    EXPECT_EQ(message(), "The network has no address yet.");
    configure();
    frame();
    EXPECT_EQ(message(), "Asking " + HOST + " about Zürich…");
    settle();
    advance(5);
    EXPECT_THAT(asked, ElementsAre("Zuerich"));
    EXPECT_EQ(pixel({300, 108}), 0xFF2F80ED);
    EXPECT_EQ(pixel({108, 181}), 0xFFFFC83D);
}

// The old report stays on the screen, while the line under its condition already names the place being asked about.
TEST_F(WeatherTest, AnOldReportKeepsItsPlaceUntilTheNewOneComes) {
    configure();
    settle();
    const Rect sky = weather->layout().sky;
    const auto pixels_of = [&](Rect area) {
        frame();
        std::vector<Color> pixels;
        for (int y = area.top(); y < area.bottom(); ++y)
            for (int x = area.left(); x < area.right(); ++x)
                pixels.push_back(pixel({x, y}));
        return pixels;
    };
    const Rect place_line = sky.inset(0, 112, 0, 0).top_strip(22), temperature = sky.top_strip(80);
    const auto place_before = pixels_of(place_line), temperature_before = pixels_of(temperature);
    // Without a handler Tokyo's request gets no answer and is not noted in asked, so the old
    // report has to stay.
    const auto server = std::exchange(web_server, nullptr);
    click(weather->layout().chips[2].box.center());
    EXPECT_EQ(station().place(), "Tokyo");
    EXPECT_EQ(station().report()->place, "Zürich");
    EXPECT_NE(pixels_of(place_line), place_before);
    EXPECT_EQ(pixels_of(temperature), temperature_before);
    web_server = server;
    press("ctrl+a");
    // The typed text replaces the selected one, and the line break acts as Enter. The outer spaces
    // are dropped and the inner one is sent as a plus sign.
    type(" La Paz \n");
    settle();
    advance(110);
    EXPECT_THAT(asked, ElementsAre("Zuerich", "La+Paz"));
    EXPECT_EQ(station().report()->place, "La Paz");
}

TEST_F(WeatherTest, AProblemReplacesTheReport) {
    configure();
    settle();
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.0 404 No\r\n\r\n", HOST + " does not know “Zürich” (HTTP 404)."},
        {OK + "a|b", HOST + " sent an answer this app cannot read."},
        {"noise", "the server sent no HTTP answer"}};
    // Only the first round starts from a report; the later ones must replace the message of the
    // problem before.
    for (const auto& [answer, problem] : cases) {
        page = answer;
        press("f5");
        settle();
        EXPECT_FALSE(station().report());
        EXPECT_EQ(message(), problem);
    }
    unplug();
    press("f5");
    EXPECT_EQ(message(), "This machine has no network card.");
}

// The sky's message keeps inside the sky in whole words, and only the chips that fit whole are shown: a narrow window
// neither cuts them under the scroll bar nor lets the message run out of the window.
TEST_F(WeatherTest, ANarrowWindowKeepsTheMessageInTheSkyAndTheChipsWhole) {
    configure();
    settle();
    resize({240, 560});
    const WeatherLayout reported = weather->layout();
    EXPECT_GT(reported.content_height, reported.content.height());
    ASSERT_EQ(reported.chips.size(), 2u);
    EXPECT_EQ(reported.chips.back().label, "Miyazaki");
    EXPECT_LE(reported.chips.back().box.right(), 240 - 16);
    EXPECT_EQ(reported.label_at({230, 78}), "");

    unplug();
    press("f5");
    for (const Size size : {Size{240, 560}, Size{Window::MIN_W, 300}}) {
        resize(size);
        EXPECT_THAT(layout_faults(), IsEmpty()) << size.width << "x" << size.height;
        const WeatherLayout layout = weather->layout();
        // Joining the lines with spaces gives the message back only if no word was split: “net”
        // and “work” would return as “net work”.
        std::string words;
        for (const auto& line : layout.message_lines(message())) {
            EXPECT_TRUE(layout.sky.contains(line.box)) << line.text;
            EXPECT_GT(count_pixels(canvas(), line.box, Gfx::WHITE), 0) << line.text;
            words += (words.empty() ? "" : " ") + line.text;
        }
        EXPECT_EQ(words, "This machine has no network card.") << size.width;
        EXPECT_LE(layout.content_height, layout.content.height()) << "nothing below the sky to scroll to";
        const Rect margin = Rect::at(0, 106, 16, 150);
        EXPECT_EQ(count_pixels(canvas(), margin, Theme::WINDOW), margin.area());
    }
}

// The footer never lies over the report: a short window scrolls the report above it, and a narrow one shows fewer
// tiles in a row and the sky's text without the picture.
TEST_F(WeatherTest, AtEverySizeTheReportStaysClearOfTheFooter) {
    configure();
    settle();
    ASSERT_TRUE(station().report());
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{330, 400}, Size{580, 200}, Size{640, 638},
                            Size{240, 560}, Size{260, 180}, Size{800, 140}, Size{480, 320}}) {
        resize(size);
        EXPECT_THAT(layout_faults(), IsEmpty()) << size.width << "x" << size.height;
    }
    resize({330, 200});
    const Rect footer = weather->layout().footer;
    // With two tiles in a row, tile 7 is in the fourth row, as 7 / 2 = 3 counted from 0. Its
    // bottom clears the footer only once the report is scrolled far enough.
    for (int step = 0; step < 20; ++step)
        wheel({100, 50}, 1);
    const WeatherLayout scrolled = weather->layout();
    EXPECT_GT(scrolled.scroll, 0);
    EXPECT_LE(scrolled.tile(7).bottom(), footer.top());
    EXPECT_EQ(scrolled.tiles_in_a_row, 2);
}

TEST_F(WeatherTest, AsksNothingForAnEmptyFieldOrAfterClosing) {
    // One backspace empties the field, so the address that comes next starts no request.
    press("backspace");
    configure();
    press("enter");
    EXPECT_EQ(message(), "Type a place and press Enter.");
    close();
    // This window opens with an address at hand but is closed at once; the time that then passes
    // shows that no request follows.
    weather = open<Weather>();
    close();
    advance(10);
    EXPECT_THAT(asked, IsEmpty());
}

} // namespace
