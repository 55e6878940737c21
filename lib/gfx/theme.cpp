#include "lib/gfx/theme.h"

#include <cmath>

namespace {

constexpr int HIGHLIGHT_WEIGHT = 77;
// Light text on a colour needs three times its brightness to be read with ease.
constexpr double LEAST_CONTRAST = 3.0;

// The share of white that the eye sees in a colour, from its gamma-coded channels.
double luminance(Color color) {
    const auto linear = [](int channel) {
        const double coded = channel / 255.0;
        return coded <= 0.04045 ? coded / 12.92 : std::pow((coded + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(Gfx::red_of(color)) + 0.7152 * linear(Gfx::green_of(color)) +
           0.0722 * linear(Gfx::blue_of(color));
}

double contrast(Color one, Color other) {
    const double lighter = std::max(luminance(one), luminance(other)),
                 darker = std::min(luminance(one), luminance(other));
    return (lighter + 0.05) / (darker + 0.05);
}

Color chosen_accent = Theme::ACCENT;

} // namespace

Color Theme::accent() {
    return chosen_accent;
}

void Theme::set_accent(Color color) {
    chosen_accent = Gfx::opaque(color);
}

Color Theme::on_accent(Color light) {
    return contrast(light, chosen_accent) >= LEAST_CONTRAST ? light : WINDOW;
}

Color Theme::accent_light() {
    return Gfx::mix256(chosen_accent, Gfx::WHITE, HIGHLIGHT_WEIGHT);
}
