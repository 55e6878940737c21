#pragma once

#include <array>
#include <cstdint>

// A sticker's colour, named after the face that shows it on a solved cube.
enum class CubeColor : uint8_t { U, D, F, B, R, L };

// How the faces, stickers and pieces of the 3 × 3 × 3 cube are numbered.
//
// A facelet is face × 9 + row × 3 + column, read in the unfolded cross: U above F, D below it, and L F R B in a row.
namespace CubeGeometry {

constexpr int N_FACES = 6, N_COLORS = 6;
constexpr int FACE_SIDE = 3, FACE_FACELETS = FACE_SIDE * FACE_SIDE, N_FACELETS = N_FACES * FACE_FACELETS;

using Facelets = std::array<CubeColor, N_FACELETS>;

// Faces are numbered in the order U R F D L B.
constexpr std::array<CubeColor, N_FACES> FACE_COLOR_INDEX{CubeColor::U, CubeColor::R, CubeColor::F,
                                                          CubeColor::D, CubeColor::L, CubeColor::B};

constexpr int center_of(int face) {
    return face * FACE_FACELETS + FACE_FACELETS / 2;
}

// What a facelet shows on the solved cube.
constexpr CubeColor color_of(int facelet) {
    return FACE_COLOR_INDEX[facelet / FACE_FACELETS];
}

constexpr Facelets SOLVED_COLORS = [] {
    Facelets colors{};
    for (int facelet = 0; facelet < N_FACELETS; ++facelet)
        colors[facelet] = color_of(facelet);
    return colors;
}();

// The facelets of each corner position: the one on U or D, then the others clockwise.
struct Corner {
    static constexpr int COUNT = 8, SIDES = 3;
    static constexpr int FACELETS[COUNT][SIDES] = {{8, 9, 20},   {6, 18, 38},  {0, 36, 47},  {2, 45, 11},
                                                   {29, 26, 15}, {27, 44, 24}, {33, 53, 42}, {35, 17, 51}};
};

// The facelets of each edge position: first the one on U or D, or for the middle layer the one on F or B.
struct Edge {
    static constexpr int COUNT = 12, SIDES = 2;
    static constexpr int FACELETS[COUNT][SIDES] = {{5, 10},  {7, 19},  {3, 37},  {1, 46},  {32, 16}, {28, 25},
                                                   {30, 43}, {34, 52}, {23, 12}, {21, 41}, {50, 39}, {48, 14}};
};

// A clockwise quarter turn of a face carries each sticker to the next facelet of its cycle.
constexpr int FACE_CYCLES[N_FACES][5][4] = {
    {{2, 8, 6, 0}, {5, 7, 3, 1}, {18, 36, 45, 9}, {19, 37, 46, 10}, {20, 38, 47, 11}},
    {{51, 29, 20, 2}, {48, 32, 23, 5}, {45, 35, 26, 8}, {11, 17, 15, 9}, {14, 16, 12, 10}},
    {{9, 29, 44, 6}, {12, 28, 41, 7}, {15, 27, 38, 8}, {20, 26, 24, 18}, {23, 25, 21, 19}},
    {{51, 42, 24, 15}, {52, 43, 25, 16}, {53, 44, 26, 17}, {29, 35, 33, 27}, {32, 34, 30, 28}},
    {{18, 27, 53, 0}, {21, 30, 50, 3}, {24, 33, 47, 6}, {38, 44, 42, 36}, {41, 43, 39, 37}},
    {{42, 35, 11, 0}, {39, 34, 14, 1}, {36, 33, 17, 2}, {47, 53, 51, 45}, {50, 52, 48, 46}},
};

constexpr Facelets quarter_turn(const Facelets& before, int face) {
    Facelets after = before;
    for (const auto& cycle : FACE_CYCLES[face]) {
        for (int k = 0; k < 4; ++k)
            after[cycle[(k + 1) % 4]] = before[cycle[k]];
    }
    return after;
}

} // namespace CubeGeometry
