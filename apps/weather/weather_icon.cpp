/*
 * Draws weather pictures from plain shapes placed around a center, so the caller chooses just
 * where they go. A description becomes a kind by keyword, and kind and night together choose the
 * sky's colours and the shapes. The caller paints the sky first, since the moon's crescent relies
 * on it.
 */
#include "apps/weather/weather_icon.h"

#include "lib/base/text.h"

namespace {

using enum WeatherIcon::Kind;

constexpr Color SUN = 0xFFFFC83D, MOON = 0xFFF4E9C1, CLOUD = 0xFFF4F7FB, DARK_CLOUD = 0xFFAEB9C7, STREAK = 0xFF7CC4FF,
                BOLT = 0xFFFFD84A;
constexpr WeatherIcon::Sky NIGHT_SKY{0xFF0B1437, 0xFF2B2F6B}, BLUE_SKY{0xFF2F80ED, 0xFF7CC4FF},
    PALE_SKY{0xFF6E7F93, 0xFFB4C0CC}, GREY_SKY{0xFF4B5A6E, 0xFF8A99AB};

// The word must be in lower case, as it is sought in a lowercased description.
struct Keyword {
    std::string_view word;
    WeatherIcon::Kind kind;
};

// The first that occurs decides.
constexpr Keyword KEYWORDS[] = {{"thunder", STORM}, {"snow", SNOW},      {"sleet", SNOW},   {"blizzard", SNOW},
                                {"ice", SNOW},      {"rain", RAIN},      {"drizzle", RAIN}, {"shower", RAIN},
                                {"fog", FOG},       {"mist", FOG},       {"haze", FOG},     {"partly", PARTLY},
                                {"cloud", CLOUDY},  {"overcast", CLOUDY}};

// Directions, in thousandths.
constexpr Point RAYS[] = {{1000, 0},  {707, 707},   {0, 1000},  {-707, 707},
                          {-1000, 0}, {-707, -707}, {0, -1000}, {707, -707}};
constexpr Rect FOG_BANDS[] = {Rect::at(-44, -30, 88, 8), Rect::at(-30, -12, 76, 8), Rect::at(-48, 6, 80, 8),
                              Rect::at(-26, 24, 64, 8)};

// Rounds down, also below zero: 707 at length 37 gives 26, but -707 gives -27.
Point along(Point direction, int length) {
    return {floor_div(direction.x * length, 1000), floor_div(direction.y * length, 1000)};
}

void sun(Canvas& canvas, Point center, int radius) {
    canvas.circle(center, radius, SUN);
    for (const Point ray : RAYS) {
        // For radius 30 and the ray to the right, the base stands at 37 and is 10 wide, since side
        // is half turned by a quarter, and the tip lies at 52.
        const Point foot = center + along(ray, radius + 7), half = along(ray, 5), side{-half.y, half.x};
        canvas.tri(foot + side, foot - side, center + along(ray, radius + 22), SUN);
    }
}

// A disc of sky bites the crescent out.
void moon(Canvas& canvas, Point center, int radius) {
    canvas.circle(center, radius, MOON);
    // For radius 30, a disc of 25 sits 12 to the right and 7 up. Its flat colour is the middle of
    // the night gradient, so it blends in best halfway down that sky.
    canvas.circle(center.moved(radius * 2 / 5, -(radius / 4)), radius * 5 / 6,
                  Gfx::mix256(NIGHT_SKY.top, NIGHT_SKY.bottom, 128));
}

// The outer circles and the rounded base all end 24 below the center, which gives a flat
// underside; the base spans the same width, from -42 to 44.
void cloud(Canvas& canvas, Point center, Color color) {
    canvas.circle(center.moved(-24, 6), 18, color);
    canvas.circle(center.moved(-2, -8), 25, color);
    canvas.circle(center.moved(24, 4), 20, color);
    canvas.rrect(Rect::at(center.moved(-42, 4), {86, 20}), 10, color);
}

void rain(Canvas& canvas, Point center) {
    cloud(canvas, center.moved(0, -12), CLOUD);
    for (int drop = 0; drop < 4; ++drop) {
        for (int strand = 0; strand < 3; ++strand) {
            // Three slanted lines side by side make one thick drop. The raised cloud ends at 12,
            // so drops from 22 to 44 hang clear of it.
            const Point top = center.moved(-26 + 18 * drop + strand, 22);
            canvas.line(top, top.moved(-8, 22), STREAK);
        }
    }
}

void snow(Canvas& canvas, Point center) {
    cloud(canvas, center.moved(0, -12), CLOUD);
    for (int flake = 0; flake < 4; ++flake) {
        // Odd flakes sit 8 lower here and 6 higher in the second row, which breaks up the rows: 26
        // and 34, then 42 and 36.
        canvas.circle(center.moved(-28 + 18 * flake, 26 + 8 * (flake % 2)), 3, Gfx::WHITE);
        canvas.circle(center.moved(-20 + 18 * flake, 42 - 6 * (flake % 2)), 3, Gfx::WHITE);
    }
}

void storm(Canvas& canvas, Point center) {
    cloud(canvas, center.moved(0, -12), DARK_CLOUD);
    // The bolt's two halves overlap between 28 and 34, so no gap shows.
    canvas.tri(center.moved(6, 12), center.moved(-12, 34), center.moved(2, 34), BOLT);
    canvas.tri(center.moved(4, 28), center.moved(-8, 52), center.moved(14, 28), BOLT);
}

void fog(Canvas& canvas, Point center) {
    // Bands fade downwards: 255, 215, 175, 135. The formula stays above zero for up to seven
    // bands.
    for (int row = 0; row < count_of(FOG_BANDS); ++row)
        canvas.rrect(FOG_BANDS[row].moved(center), 4, Gfx::alpha(CLOUD, 255 - 40 * row));
}

} // namespace

// "Light sleet showers" gives SNOW, because sleet stands before shower, and "Partly cloudy" gives
// PARTLY before cloud is tried. With no keyword, as in "Sunny", the result is CLEAR.
WeatherIcon::Kind WeatherIcon::kind_of(std::string_view condition) {
    const std::string words = Text::downcase(condition);
    for (const Keyword& keyword : KEYWORDS)
        if (Text::contains(words, keyword.word))
            return keyword.kind;
    return CLEAR;
}

WeatherIcon::Sky WeatherIcon::sky() const {
    // Night comes before the kind, so the moon gets the sky that its bite is coloured for.
    if (night)
        return NIGHT_SKY;
    if (kind == CLEAR || kind == PARTLY)
        return BLUE_SKY;
    return kind == SNOW || kind == FOG ? PALE_SKY : GREY_SKY;
}

void WeatherIcon::draw(Canvas& canvas, Point center) const {
    const auto light = night ? moon : sun;
    switch (kind) {
    case CLEAR: return light(canvas, center, 30);
    // The light goes first, so that the cloud covers part of it.
    case PARTLY: light(canvas, center.moved(16, -14), 22); return cloud(canvas, center.moved(-6, 12), CLOUD);
    case CLOUDY: return cloud(canvas, center, CLOUD);
    case RAIN: return rain(canvas, center);
    case SNOW: return snow(canvas, center);
    case STORM: return storm(canvas, center);
    case FOG: return fog(canvas, center);
    }
}
