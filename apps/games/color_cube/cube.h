#pragma once

#include <span>

#include "apps/games/color_cube/cube_move.h"
#include "apps/games/color_cube/cube_pieces.h"

// Why 54 colours are no cube.
struct CubeError : Error {
    enum class Code { MALFORMED_FACELETS, INVALID_CENTER, INVALID_PERMUTATION, TWIST, FLIP, PARITY };

    explicit CubeError(Code code);

    Code code;
};

// The state of a 3 × 3 × 3 cube, piece by piece. It starts solved; one assembled from other parts may not be valid.
struct Cube {
    CubeCorners corners;
    CubeEdges edges;

    // Raises the CubeError of the first fault it finds.
    static Cube from_facelets(std::span<const CubeColor> facelets);

    bool operator==(const Cube&) const = default;
    size_t hash() const;

    Cube& apply(CubeMove move);
    Cube& apply_all(std::span<const CubeMove> moves);
    Cube& apply_inverse(CubeMove move) { return apply(move.inverse()); }

    CubeGeometry::Facelets facelets() const;
    bool solved() const { return *this == Cube{}; }
    // Whether turns can reach this state from the solved one.
    bool valid() const;
};
