/*
 * Draws an analogue clock in two layers: a dial with its shadow, marks and numerals, kept in
 * `dial_`, and the hands, which go straight onto the target canvas at each call. Marks, numerals
 * and hands are all placed through Ray, which turns an angle and a distance into a spot.
 */
#include "apps/clock/clock_face.h"

#include <cmath>
#include <numbers>

#include "apps/clock/round_stroke.h"
#include "lib/gfx/theme.h"

namespace {

using Spot = RoundStroke::Spot;
using std::numbers::pi;

constexpr int SHADOW_SIZE = 14, SHADOW_DROP = 4, SHADOW_ALPHA = 90, RIM = 6;
constexpr int MIN_SIZE_WITH_NUMERALS = 220;
constexpr Color DIAL_COLOR = 0xFF20222D;

// The line from the centre at an angle, in radians clockwise from twelve.
struct Ray {
    Spot center;
    double angle;

    // Sine goes with x and cosine is taken from y because y grows downwards: at pi / 2 the spot
    // lies straight to the right, at three o'clock.
    Spot at(double distance) const {
        return {center.x + std::sin(angle) * distance, center.y - std::cos(angle) * distance};
    }
    // A negative `from` starts the stroke beyond the centre, which gives the hands their short
    // tails.
    RoundStroke stroke(double from, double to, double thickness) const { return {at(from), at(to), thickness}; }
};

Point pixel_of(Spot spot) {
    return {static_cast<int>(spot.x), static_cast<int>(spot.y)};
}

void draw_marks(Canvas& dial, Spot center, int outer) {
    for (int minute = 0; minute < 60; ++minute) {
        const Ray ray{center, minute * pi / 30};
        if (minute % 5 == 0)
            ray.stroke(outer - 12, outer, 3).draw(dial, Theme::TEXT);
        else
            ray.stroke(outer - 5, outer, 1.2).draw(dial, Theme::FAINT);
    }
}

void draw_numerals(Canvas& dial, Spot center, int distance) {
    for (int hour = 1; hour <= 12; ++hour) {
        // The remainder puts 12 at angle 0, the top; 3 gives pi / 2.
        const Point place = pixel_of(Ray{center, hour % 12 * pi / 6}.at(distance));
        dial.text_center(Rect::centered_on(place, {40, 24}), std::to_string(hour), Theme::DIM);
    }
}

Canvas render_dial(int size) {
    Canvas dial(size, size, Theme::WINDOW);
    const Point middle = dial.bounds().center();
    // The disc leaves SHADOW_SIZE free on each side for its shadow. At size 300 the radius is 136,
    // the marks end at 122 and the numerals sit at 96.
    const int radius = size / 2 - SHADOW_SIZE;
    dial.shadow(Rect::centered_on(middle.moved(0, SHADOW_DROP), {2 * radius, 2 * radius}), radius, SHADOW_SIZE,
                SHADOW_ALPHA);
    dial.circle(middle, radius, Theme::PANEL);
    dial.circle(middle, radius - RIM, DIAL_COLOR);

    const Spot center{size / 2.0, size / 2.0};
    draw_marks(dial, center, radius - 14);
    if (size >= MIN_SIZE_WITH_NUMERALS)
        draw_numerals(dial, center, radius - 40);
    return dial;
}

void draw_hands(Canvas& canvas, Spot center, double radius, const Clock::Reading& time) {
    // One unit is a pixel at full size and shrinks with the clock.
    const double unit = 2 * radius / ClockFace::FULL_SIZE;
    const auto toward = [&](double degrees) { return Ray{center, degrees * pi / 180}; };
    // The hour hand creeps with the minutes: 3:30 gives 90 + 15 = 105 degrees.
    toward(time.hour % 12 * 30 + time.minute * 0.5).stroke(-10, 0.5 * radius, 7 * unit).draw(canvas, Theme::TEXT);
    toward(time.minute * 6 + time.second * 0.1).stroke(-12, 0.74 * radius, 4.5 * unit).draw(canvas, Theme::TEXT);
    // Drawn after the other two hands so that it passes over them; the hub then covers where all
    // three cross.
    toward(time.second * 6).stroke(-22 * unit, 0.82 * radius, 1.8).draw(canvas, Theme::accent());
    canvas.circle(pixel_of(center), 6, Theme::accent());
    canvas.circle(pixel_of(center), 2, Theme::WINDOW);
}

} // namespace

void ClockFace::draw(Canvas& canvas, Point corner, int size, const Clock::Reading& time) {
    // The width alone tells whether the kept dial still fits, as it is square.
    if (dial_.w() != size)
        dial_ = render_dial(size);
    canvas.draw(dial_, corner);
    const double radius = size / 2.0;
    draw_hands(canvas, {corner.x + radius, corner.y + radius}, radius, time);
}
