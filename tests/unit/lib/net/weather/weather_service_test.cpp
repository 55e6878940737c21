/*
 * Follows weather text from the request address, through the line pulled out of a reply body, to
 * the fields of a reading and its day-or-night answer.
 */
#include <gmock/gmock.h>

#include "lib/net/weather/weather_reading.h"
#include "lib/net/weather/weather_report.h"

namespace {

TEST(WeatherReport, EncodesPlaceAndFormat) {
    // Slash and question mark are escaped, since either would end the place's path segment early;
    // spaces become plus signs.
    EXPECT_EQ(WeatherReport::address("Zürich, a_b/..?", "%l: %C"),
              "http://" + std::string(WeatherReport::HOST) + "/Z%C3%BCrich,+a%5Fb%2F..%3F?format=%25l%3A+%25C");
}

TEST(WeatherReport, FindsTheLineAloneOrInAPage) {
    const std::string start = R"(</div><div class="term-container">)";
    const std::pair<std::string, std::string> cases[] = {{" a&#47;b\n", "a&#47;b"},
                                                         {start, ""},
                                                         {start + " km&#47;h </div>" + start + "no", "km/h"},
                                                         {start + "&#+65;&#66x;;&amp;&#176;&#", "AB;&amp;°"},
                                                         {start + "a&#b&#99999999999999999999;c&#-1;", "a&#b?c"}};
    for (const auto& [body, line] : cases)
        EXPECT_EQ(WeatherReport::line(body), line);
}

TEST(WeatherReading, NeedsTenFieldsAndCutsHugeOnes) {
    // The closing bar leaves an empty tenth field, which does not count.
    EXPECT_FALSE(WeatherReading::parse("0|1|2|3|4|5|6|7|8|"));
    const auto reading = WeatherReading::parse("0| Sunny |" + std::string(100000, '9') + "||4|5|6|7|8|9|10").value();
    EXPECT_EQ(reading.condition, "Sunny");
    EXPECT_LT(reading.temperature.size(), 1000u);
    EXPECT_EQ(reading.time_there, "9");
}

TEST(WeatherReading, KnowsNightAlsoWhereTheSunSetsAfterMidnight) {
    const auto night = [](const char* sunrise, const char* sunset, const char* now) {
        return WeatherReading{.sunrise = sunrise, .sunset = sunset, .time_there = now}.night();
    };
    EXPECT_TRUE(night("06:00", "18:30", "05:59:59"));
    EXPECT_FALSE(night("06:00", "18:30", "06:00"));
    // Seconds are ignored: 18:30:00 already lies in the sunset minute, so it is night.
    EXPECT_TRUE(night("06:00", "18:30:40", "18:30:00"));
    // A sunset earlier than the sunrise falls after midnight, so night runs only from 00:03 to
    // 02:55.
    EXPECT_FALSE(night("02:55", "00:03", "12:00"));
    EXPECT_FALSE(night("02:55", "00:03", "00:02"));
    EXPECT_TRUE(night("02:55", "00:03", "01:00"));
    // Times that cannot be read count as night.
    EXPECT_TRUE(night("", "x", "°"));
}

} // namespace
