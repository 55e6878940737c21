#include "lib/wallpapers/aurora_sky.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

// The boot waits for this picture, so real numbers appear once per column and the pixels take integers alone.
namespace {

// exp(-d * d) in fixed point, worked out by the compiler.
class Bell {
public:
    static constexpr int STEPS = 256, REACH = 4, ONE = 4096;

    consteval Bell() {
        for (int index = 0; index < STEPS * REACH; ++index) {
            const double distance = static_cast<double>(index) / STEPS;
            values_[index] = static_cast<uint16_t>(rounded(ONE / exponential(distance * distance)));
        }
    }

    int at(int index) const { return index < STEPS * REACH ? values_[index] : 0; }

private:
    static consteval double exponential(double power) {
        double sum = 0, term = 1;
        for (int order = 1; sum + term != sum; ++order) {
            sum += term;
            term *= power / order;
        }
        return sum;
    }

    // To the nearest whole number, a half upwards; the numbers here are never negative.
    static consteval int rounded(double positive) {
        const int whole = static_cast<int>(positive);
        return positive - whole < 0.5 ? whole : whole + 1;
    }

    std::array<uint16_t, STEPS * REACH> values_{};
};

constexpr Bell BELL;

// One column of a curtain: a bell-shaped band of brightness across the rows.
class Curtain {
public:
    // The centre and the thickness are in rows, the gain is 0.0 to 1.0.
    Curtain(double center, double thickness, double gain)
        : center_(saturate<int>(center * 256)),
          step_(saturate<int>(Bell::STEPS * 256 / thickness)),
          gain_(saturate<int>(gain * Bell::ONE)) {}

    // 0 to Bell::ONE.
    int at(int y) const { return BELL.at(std::abs(y * 256 - center_) * step_ >> 16) * gain_ >> 12; }

private:
    int center_, step_, gain_;
};

// The sky of one row without any light in it.
struct PlainSky {
    int red, green, blue;
};

// The lights in one column of the sky.
class SkyColumn {
public:
    SkyColumn(double across, double height)
        : upper_((0.32 + 0.10 * std::sin(across * 7.0) + 0.05 * std::sin(across * 17.0 + 1.3)) * height, 0.09 * height,
                 0.55 + 0.45 * std::sin(across * 11.0 + 0.6)),
          lower_((0.50 + 0.08 * std::sin(across * 5.0 + 2.0)) * height, 0.07 * height,
                 (0.5 + 0.5 * std::sin(across * 9.0 + 2.4)) * 0.8),
          glow_(0.52 * height, height / std::sqrt(30.0),
                std::exp(-18.0 * (across - Wallpaper::GEM_ACROSS) * (across - Wallpaper::GEM_ACROSS))),
          upper_red_(sixteenths(20 * (1 - across))),
          lower_red_(sixteenths(200 * across)),
          upper_green_(sixteenths(190 * (1 - across * 0.6))) {}

    Color color(int y, PlainSky plain) const {
        const int upper = upper_.at(y), lower = lower_.at(y), glow = glow_.at(y);
        const int red = plain.red + ((upper * upper_red_ + lower * lower_red_ + glow * sixteenths(120)) >> 16);
        const int green = plain.green + ((upper * upper_green_ + lower * sixteenths(40)) >> 16);
        const int blue = plain.blue + ((upper * 150 + lower * 120 + glow * 40) >> 12);
        return Gfx::rgb(std::min(red, 255), std::min(green, 255), std::min(blue, 255));
    }

private:
    static constexpr int sixteenths(double level) { return static_cast<int>(level * 16); }

    Curtain upper_, lower_, glow_;
    int upper_red_, lower_red_, upper_green_;
};

} // namespace

Canvas Wallpaper::sky(Size size) {
    Canvas canvas(size);
    std::vector<SkyColumn> columns;
    columns.reserve(size.width);
    for (int x = 0; x < size.width; ++x)
        columns.emplace_back(static_cast<double>(x) / size.width, size.height);
    for (int y = 0; y < size.height; ++y) {
        const PlainSky plain{8 + 30 * y / size.height, 10 + 8 * y / size.height, 32 + 40 * y / size.height};
        std::ranges::transform(columns, canvas.row(y).begin(),
                               [=](const SkyColumn& column) { return column.color(y, plain); });
    }
    return canvas;
}
