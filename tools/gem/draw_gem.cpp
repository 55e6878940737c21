// Draws the game collection's emblem, a cut gem seen from the side, and writes it as picture text.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <vector>

#include "apps/games/shell/brisolet_gem.h"
#include "apps/games/shell/picture_text.h"

namespace {

using BrisoletGem::PALETTE;

struct Vertex {
    double x, y;
};

// A triangle with its corners in clockwise order. Its tone runs from 0 (white) to 1 (slate).
struct Facet {
    Vertex corners[3];
    double tone;
};

// The corners of the cut, from the left: on the table, on the girdle and halfway down the pavilion.
constexpr Vertex TABLE[] = {{68, 42}, {108, 42}, {148, 42}, {188, 42}};
constexpr Vertex GIRDLE[] = {{16, 102}, {66, 102}, {128, 102}, {190, 102}, {240, 102}};
constexpr Vertex PAVILION[] = {{78, 158}, {110, 172}, {146, 172}, {178, 158}};
constexpr Vertex TIP{128, 232};

// The light comes from the upper left.
constexpr Facet FACETS[] = {
    {{GIRDLE[0], TABLE[0], GIRDLE[1]}, 0.26},    {{GIRDLE[1], TABLE[0], TABLE[1]}, 0.02},
    {{GIRDLE[1], TABLE[1], GIRDLE[2]}, 0.36},    {{GIRDLE[2], TABLE[1], TABLE[2]}, 0.12},
    {{GIRDLE[2], TABLE[2], GIRDLE[3]}, 0.52},    {{GIRDLE[3], TABLE[2], TABLE[3]}, 0.30},
    {{GIRDLE[3], TABLE[3], GIRDLE[4]}, 0.70},    {{GIRDLE[0], GIRDLE[1], PAVILION[0]}, 0.56},
    {{GIRDLE[1], GIRDLE[2], PAVILION[1]}, 0.16}, {{GIRDLE[2], GIRDLE[3], PAVILION[2]}, 0.72},
    {{GIRDLE[3], GIRDLE[4], PAVILION[3]}, 0.88}, {{GIRDLE[0], PAVILION[0], TIP}, 0.80},
    {{GIRDLE[1], TIP, PAVILION[0]}, 0.38},       {{GIRDLE[1], PAVILION[1], TIP}, 0.62},
    {{GIRDLE[2], TIP, PAVILION[1]}, 0.44},       {{GIRDLE[2], PAVILION[2], TIP}, 0.28},
    {{GIRDLE[3], TIP, PAVILION[2]}, 0.84},       {{GIRDLE[3], PAVILION[3], TIP}, 0.58},
    {{GIRDLE[4], TIP, PAVILION[3]}, 0.96},
};

constexpr int DARKEST_GEM_COLOR = 56;
constexpr double RIDGE_WIDTH = 1.6, SPARKLE_REACH = 30;
constexpr Vertex SPARKLE = TABLE[3];

// How far inside the facet a point lies; negative outside.
double depth_in(const Facet& facet, Vertex point) {
    double depth = BrisoletGem::WIDTH;
    for (int side = 0; side < 3 && depth >= 0; ++side) {
        const Vertex from = facet.corners[side], to = facet.corners[(side + 1) % 3];
        const double cross = (to.x - from.x) * (point.y - from.y) - (to.y - from.y) * (point.x - from.x);
        depth = std::min(depth, cross / std::hypot(to.x - from.x, to.y - from.y));
    }
    return depth;
}

Color sample(Vertex point) {
    if (std::sqrt(std::abs(point.x - SPARKLE.x)) + std::sqrt(std::abs(point.y - SPARKLE.y)) < std::sqrt(SPARKLE_REACH))
        return PALETTE[0];
    for (const Facet& facet : FACETS) {
        const double depth = depth_in(facet, point);
        if (depth < 0)
            continue;
        const double sheen = (point.y - facet.corners[0].y + point.x - facet.corners[0].x) / 700;
        const double ridge = 0.35 + 0.65 * std::min(depth / RIDGE_WIDTH, 1.0);
        return PALETTE[std::lround(std::clamp(facet.tone + sheen, 0.0, 1.0) * ridge * DARKEST_GEM_COLOR)];
    }
    return BrisoletGem::BACKGROUND;
}

// The mean of four samples, for smooth edges.
Color pixel(int x, int y) {
    const auto row = [&](double dy) {
        return Gfx::mix256(sample({x + 0.25, y + dy}), sample({x + 0.75, y + dy}), 128);
    };
    return Gfx::mix256(row(0.25), row(0.75), 128);
}

uint8_t nearest_entry(Color color) {
    const auto distance = [color](Color entry) {
        return std::abs(Gfx::red_of(entry) - Gfx::red_of(color)) +
               std::abs(Gfx::green_of(entry) - Gfx::green_of(color)) +
               std::abs(Gfx::blue_of(entry) - Gfx::blue_of(color));
    };
    return static_cast<uint8_t>(std::ranges::min_element(PALETTE, {}, distance) - PALETTE);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: draw_gem OUTPUT\n", stderr);
        return 2;
    }
    std::vector<uint8_t> indices;
    for (int y = 0; y < BrisoletGem::HEIGHT; ++y) {
        for (int x = 0; x < BrisoletGem::WIDTH; ++x)
            indices.push_back(nearest_entry(pixel(x, y)));
    }
    std::ofstream output(argv[1]);
    return output << PictureText::encode(indices, std::size(PALETTE)) << std::flush ? 0 : 1;
}
