#include "lib/gfx/theme.h"

namespace {

constexpr int HIGHLIGHT_WEIGHT = 77;

Color chosen_accent = Theme::ACCENT;

} // namespace

Color Theme::accent() {
    return chosen_accent;
}

void Theme::set_accent(Color color) {
    chosen_accent = Gfx::opaque(color);
}

Color Theme::accent_light() {
    return Gfx::mix256(chosen_accent, Gfx::WHITE, HIGHLIGHT_WEIGHT);
}
