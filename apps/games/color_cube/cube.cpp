#include "apps/games/color_cube/cube.h"

#include "lib/base/split_mix64.h"

using namespace CubeGeometry;

namespace {

constexpr const char* MESSAGES[] = {
    "facelets do not contain nine of each colour",
    "centre facelets do not match the fixed colour scheme",
    "corner or edge pieces are duplicated or missing",
    "corner twist sum is not divisible by three",
    "edge flip sum is not even",
    "corner and edge permutation parities differ",
};

// What each move makes of the solved cube, which tells where it takes every piece from and how it turns it.
constexpr auto TRANSITIONS = [] {
    std::array<Cube, CubeMove::N_MOVES> transitions;
    for (int face = 0; face < N_FACES; ++face) {
        Facelets colors = SOLVED_COLORS;
        for (int step = 0; step < CubeMove::STEPS; ++step) {
            colors = quarter_turn(colors, face);
            transitions[face * CubeMove::STEPS + step] = {*CubeCorners::decode(colors), *CubeEdges::decode(colors)};
        }
    }
    return transitions;
}();

bool centers_in_place(const Facelets& colors) {
    for (int face = 0; face < N_FACES; ++face) {
        if (colors[center_of(face)] != FACE_COLOR_INDEX[face])
            return false;
    }
    return true;
}

std::optional<CubeError::Code> fault_of(const Cube& cube) {
    using enum CubeError::Code;
    if (!cube.corners.is_permutation() || !cube.edges.is_permutation())
        return INVALID_PERMUTATION;
    if (!cube.corners.orientations_in_range() || !cube.corners.is_balanced())
        return TWIST;
    if (!cube.edges.orientations_in_range() || !cube.edges.is_balanced())
        return FLIP;
    if (cube.corners.parity() != cube.edges.parity())
        return PARITY;
    return std::nullopt;
}

} // namespace

CubeError::CubeError(Code code) : Error("CubeError", MESSAGES[ordinal(code)]), code(code) {}

Cube Cube::from_facelets(std::span<const CubeColor> facelets) {
    if (!std::ranges::is_permutation(facelets, SOLVED_COLORS))
        throw CubeError(CubeError::Code::MALFORMED_FACELETS);
    Facelets colors;
    std::ranges::copy(facelets, colors.begin());
    if (!centers_in_place(colors))
        throw CubeError(CubeError::Code::INVALID_CENTER);

    const auto corners = CubeCorners::decode(colors);
    const auto edges = CubeEdges::decode(colors);
    if (!corners || !edges)
        throw CubeError(CubeError::Code::INVALID_PERMUTATION);
    const Cube cube{*corners, *edges};
    if (const auto fault = fault_of(cube))
        throw CubeError(*fault);
    return cube;
}

size_t Cube::hash() const {
    uint64_t hash = 0;
    const auto add = [&hash](std::span<const uint8_t> values) {
        for (const uint8_t value : values)
            hash = SplitMix64::mix(hash + SplitMix64::GAMMA + value);
    };
    add(corners.piece);
    add(corners.orientation);
    add(edges.piece);
    add(edges.orientation);
    return hash;
}

Cube& Cube::apply(CubeMove move) {
    const Cube& transition = TRANSITIONS[move.index()];
    return *this = {corners.turned(transition.corners), edges.turned(transition.edges)};
}

Cube& Cube::apply_all(std::span<const CubeMove> moves) {
    for (const CubeMove move : moves)
        apply(move);
    return *this;
}

Facelets Cube::facelets() const {
    Facelets colors = SOLVED_COLORS;
    corners.paint(colors);
    edges.paint(colors);
    return colors;
}

bool Cube::valid() const {
    return !fault_of(*this);
}
