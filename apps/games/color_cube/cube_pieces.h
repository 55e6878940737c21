#pragma once

#include <algorithm>
#include <array>
#include <numeric>
#include <optional>

#include "apps/games/color_cube/cube_geometry.h"

// All corners or all edges of a cube: which piece sits at each position, and how it is turned there.
//
// Piece n is the one at position n of the solved cube. Its orientation says which of the position's facelets shows the
// piece's first colour.
template <typename Shape>
struct CubePieces {
    static constexpr int COUNT = Shape::COUNT, SIDES = Shape::SIDES;
    using Values = std::array<uint8_t, COUNT>;

    static constexpr Values IN_ORDER = [] {
        Values values{};
        std::iota(values.begin(), values.end(), 0);
        return values;
    }();

    Values piece = IN_ORDER;
    Values orientation{};

    bool operator==(const CubePieces&) const = default;

    // Nothing unless the colours show every piece once. A mirrored corner is no piece.
    static constexpr std::optional<CubePieces> decode(const CubeGeometry::Facelets& colors) {
        CubePieces pieces;
        for (int position = 0; position < COUNT; ++position) {
            if (!pieces.recognise(colors, position))
                return std::nullopt;
        }
        return pieces.is_permutation() ? std::optional(pieces) : std::nullopt;
    }

    constexpr void paint(CubeGeometry::Facelets& colors) const {
        for (int position = 0; position < COUNT; ++position) {
            for (int side = 0; side < SIDES; ++side)
                colors[facelet_of(position, side)] = color_of(position, side);
        }
    }

    // These pieces after the turn that makes `transition` out of the solved ones.
    constexpr CubePieces turned(const CubePieces& transition) const {
        CubePieces after;
        for (int position = 0; position < COUNT; ++position) {
            const int source = transition.piece[position];
            after.piece[position] = piece[source];
            after.orientation[position] = (orientation[source] + transition.orientation[position]) % SIDES;
        }
        return after;
    }

    constexpr bool is_permutation() const { return std::ranges::is_permutation(piece, IN_ORDER); }
    constexpr bool orientations_in_range() const { return std::ranges::max(orientation) < SIDES; }

    // No turn changes the sum of the orientations, which therefore stays a whole number of revolutions.
    constexpr bool is_balanced() const { return excess() == 0; }
    constexpr void balance_with_last() { orientation.back() = (orientation.back() + SIDES - excess()) % SIDES; }

    constexpr int parity() const {
        int inversions = 0;
        for (int later = 0; later < COUNT; ++later) {
            for (int earlier = 0; earlier < later; ++earlier)
                inversions += piece[earlier] > piece[later];
        }
        return inversions % 2;
    }

private:
    constexpr int excess() const { return std::accumulate(orientation.begin(), orientation.end(), 0) % SIDES; }

    // Where one side of the piece at a position lies, and its colour.
    constexpr int facelet_of(int position, int side) const {
        return Shape::FACELETS[position][(side + orientation[position]) % SIDES];
    }
    constexpr CubeColor color_of(int position, int side) const {
        return CubeGeometry::color_of(Shape::FACELETS[piece[position]][side]);
    }

    constexpr bool matches(const CubeGeometry::Facelets& colors, int position) const {
        for (int side = 0; side < SIDES; ++side) {
            if (colors[facelet_of(position, side)] != color_of(position, side))
                return false;
        }
        return true;
    }

    // Tries every piece in every orientation at a position, and leaves the one that fits there.
    constexpr bool recognise(const CubeGeometry::Facelets& colors, int position) {
        for (int candidate = 0; candidate < COUNT * SIDES; ++candidate) {
            piece[position] = candidate / SIDES;
            orientation[position] = candidate % SIDES;
            if (matches(colors, position))
                return true;
        }
        return false;
    }
};

using CubeCorners = CubePieces<CubeGeometry::Corner>;
using CubeEdges = CubePieces<CubeGeometry::Edge>;
