/*
 * Turns real opacities and mixing amounts into the integer weights of over() and mix256().
 */
#include "lib/gfx/color.h"

#include <algorithm>
#include <cmath>

#include "lib/base/error.h"
#include "lib/base/numbers.h"

Color Gfx::blend(Color dest, Color color, double alpha) {
    return over(dest, color, saturate<int>(alpha));
}

Color Gfx::mix(Color from, Color to, double amount) {
    if (std::isnan(amount))
        throw Error("FloatDomainError", "NaN");
    if (std::isinf(amount))
        throw Error("FloatDomainError", amount < 0 ? "-Infinity" : "Infinity");
    // An amount of 0.3 gives 76.8, so 77; 1.5 gives 384, cut to 256.
    return mix256(from, to, std::clamp(round_to_int(amount * 256), 0, 256));
}
