/*
 * Tests the cube as pieces with places and orientations, together with its notation, random cubes
 * and coordinates. Sequences are written as Singmaster moves and read by parse_moves, and results
 * are compared with known counts, pinned values or a second model that moves stickers. Several
 * tests rest on the same laws of the cube: the corner twists add up to a multiple of three, the
 * edge flips to an even number, and both permutations have the same parity.
 */
#include <unordered_set>

#include <gmock/gmock.h>

#include "apps/games/color_cube/cube_coordinates.h"
#include "apps/games/color_cube/cube_notation.h"
#include "apps/games/color_cube/cube_random.h"

namespace {

using namespace CubeCoordinates;
using CubeGeometry::Facelets;
using CubeNotation::parse_moves;
using testing::ElementsAre;

Cube after(std::string_view moves) {
    return Cube().apply_all(parse_moves(moves));
}

// Counts how often the sequence must be played until the cube is solved again, the first time
// included.
int order_of(std::string_view moves) {
    int order = 1;
    for (Cube cube = after(moves); !cube.solved(); cube.apply_all(parse_moves(moves)))
        ++order;
    return order;
}

std::string failure_of(const auto& action) {
    const auto error = attempt(action);
    return error ? error->describe() : "";
}

TEST(Cube, SequencesHaveTheirKnownOrders) {
    EXPECT_EQ(order_of("R U R' U'"), 6);
    EXPECT_EQ(order_of("R U"), 105);
    EXPECT_EQ(order_of("R U2 D' B D'"), 1260);
}

TEST(Cube, TheSuperflipTurnsEveryEdgeAndNothingElse) {
    Cube superflip;
    superflip.edges.orientation.fill(1);
    EXPECT_EQ(after("U R2 F B R B2 R U2 L B2 R U' D' R2 F R' L B2 U2 F2"), superflip);
}

TEST(Cube, StatesAtOneTwoAndThreeTurns) {
    const auto hash = [](const Cube& cube) { return cube.hash(); };
    std::unordered_set<Cube, decltype(hash)> seen{Cube()};
    std::vector frontier{Cube()};
    for (const size_t expected : {18, 243, 3240}) {
        // Takes the old frontier and leaves it empty for the next depth. Of the 18 * 15 = 270
        // pairs of turns on different faces, 27 repeat a pair of opposite faces in the other
        // order, which leaves 243.
        for (const Cube& cube : std::exchange(frontier, {})) {
            for (int index = 0; index < CubeMove::N_MOVES; ++index) {
                if (const Cube next = Cube(cube).apply(CubeMove(index)); seen.insert(next).second)
                    frontier.push_back(next);
            }
        }
        EXPECT_EQ(frontier.size(), expected);
    }
}

TEST(Cube, TurnsClockwise) {
    const Cube cube = after("F");
    // Each place names the piece that stands in it: 0 holds 1, 1 holds 5, 5 holds 4 and 4 holds 0.
    // A turn the other way would give the inverse cycle.
    EXPECT_THAT(cube.corners.piece, ElementsAre(1, 5, 2, 3, 0, 4, 6, 7));
    EXPECT_THAT(cube.corners.orientation, ElementsAre(1, 2, 0, 0, 2, 1, 0, 0));
    EXPECT_THAT(cube.edges.piece, ElementsAre(0, 9, 2, 3, 4, 8, 6, 7, 1, 5, 10, 11));
    EXPECT_THAT(cube.edges.orientation, ElementsAre(0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 0));
}

TEST(Cube, ScramblesAgreeWithMovingStickersAndCanBeUndone) {
    for (uint64_t seed = 0; seed < 50; ++seed) {
        auto [cube, moves] = CubeRandom::from_scramble(seed, 25);
        Facelets stickers = CubeGeometry::SOLVED_COLORS;
        for (const CubeMove move : moves) {
            // The sticker model has just quarter turns, so a half turn is played twice and an
            // inverse three times.
            for (int turn = 0; turn < move.power(); ++turn)
                stickers = CubeGeometry::quarter_turn(stickers, move.face());
        }
        EXPECT_EQ(cube.facelets(), stickers);
        EXPECT_EQ(Cube::from_facelets(stickers), cube);

        for (; !moves.empty(); moves.pop_back())
            cube.apply_inverse(moves.back());
        EXPECT_TRUE(cube.solved());
    }
}

TEST(Cube, ImpossibleColoursNameTheirFirstFault) {
    using enum CubeColor;
    // From the third case on, colours are exchanged and each still occurs nine times, so a later
    // check has to find the fault. In the last one, two edges change places while the corners
    // stay, which makes one permutation odd and the other even.
    const struct {
        std::vector<std::pair<int, CubeColor>> changes;
        std::string message;
    } cases[] = {
        {{{0, CubeColor{6}}}, "facelets do not contain nine of each colour"},
        {{{0, D}}, "facelets do not contain nine of each colour"},
        {{{4, R}, {13, U}}, "centre facelets do not match the fixed colour scheme"},
        {{{9, F}, {19, R}}, "corner or edge pieces are duplicated or missing"},
        {{{9, F}, {20, R}}, "corner or edge pieces are duplicated or missing"},  // A mirrored corner.
        {{{10, F}, {25, R}}, "corner or edge pieces are duplicated or missing"}, // UF and DR twice.
        {{{8, F}, {9, U}, {20, R}}, "corner twist sum is not divisible by three"},
        {{{5, R}, {10, U}}, "edge flip sum is not even"},
        {{{10, F}, {19, R}}, "corner and edge permutation parities differ"},
    };
    for (const auto& test : cases) {
        Facelets colors = CubeGeometry::SOLVED_COLORS;
        for (const auto& [facelet, color] : test.changes)
            colors[facelet] = color;
        EXPECT_EQ(failure_of([&] { Cube::from_facelets(colors); }), "CubeError: " + test.message);
    }
    EXPECT_THROW(Cube::from_facelets(std::span(CubeGeometry::SOLVED_COLORS).first(53)), CubeError);
}

TEST(Cube, ValidityOfAssembledParts) {
    Cube cube;
    std::swap(cube.corners.piece[0], cube.corners.piece[1]);
    EXPECT_FALSE(cube.valid());
    // One swap of edges matches the swap of corners: both permutations are odd now.
    std::swap(cube.edges.piece[0], cube.edges.piece[1]);
    EXPECT_TRUE(cube.valid());
    // The twists now add up to 3, which a check of the sum alone would accept, but a single twist
    // must be 0 to 2.
    cube.corners.orientation[0] = 3;
    EXPECT_FALSE(cube.valid());
}

TEST(CubeNotation, ReadsAndWritesEveryName) {
    const std::string names = "U U2 U' R R2 R' F F2 F' D D2 D' L L2 L' B B2 B'";
    EXPECT_EQ(CubeNotation::format(parse_moves(" \t" + names + "\r\n")), names);
    EXPECT_TRUE(parse_moves(" \v\f").empty());

    const auto moves = parse_moves("R\tU'");
    EXPECT_EQ(moves[1].quarter_turns(), 1);
    std::string buffer = ".....";
    // "R U'" needs 4 characters. A span of 3 is refused before anything is written, and a longer
    // one keeps what follows, with no terminator added.
    EXPECT_THROW(CubeNotation::write_singmaster(moves, std::span(buffer).first(3)), CubeNotation::NotationError);
    EXPECT_EQ(buffer, ".....");
    EXPECT_EQ(CubeNotation::write_singmaster(moves, buffer), 4u);
    EXPECT_EQ(buffer, "R U'.");
}

TEST(CubeNotation, RefusesOtherTokensAndTooMany) {
    for (const char* text : {"u", "R,", "R’", "R2'", "M"})
        EXPECT_EQ(failure_of([&] { parse_moves(text); }), "ParseError: invalid Singmaster move token") << text;

    const std::string full = CubeNotation::format(std::vector<CubeMove>(64));
    EXPECT_EQ(parse_moves(full).size(), 64u);
    // The 65th token is not a move either, but room is checked first, so the error is the one
    // about too many.
    EXPECT_EQ(failure_of([&] { parse_moves(full + " x"); }), "ParseError: too many moves to fit in FixedMoves");
    EXPECT_THROW(CubeMove(-1), ArgumentError);
}

TEST(CubeRandom, SeedsGiveTheSameCubesEverywhere) {
    EXPECT_EQ(SplitMix64(0).next(), 0xE220A8397B1DCDAF);
    EXPECT_EQ(CubeNotation::format(CubeRandom::from_scramble(1, 25).moves),
              "R' F2 L D' R L' D R U D2 B U' D2 R2 D L B L' D L2 D' L' B2 U L'");
    EXPECT_EQ(CubeRandom::from_seed(0),
              (Cube{{{7, 2, 3, 0, 1, 5, 4, 6}, {2, 2, 2, 1, 1, 0, 0, 1}},
                    {{5, 6, 7, 8, 3, 11, 9, 4, 10, 2, 1, 0}, {1, 0, 0, 0, 0, 1, 1, 0, 1, 1, 1, 0}}}));
    for (uint64_t seed = 1; seed < 200; ++seed)
        EXPECT_TRUE(CubeRandom::from_seed(seed).valid());

    // A negative length gives no moves, and one too large is cut to 32.
    EXPECT_TRUE(CubeRandom::from_scramble(1, -3).cube.solved());
    EXPECT_EQ(CubeRandom::from_scramble(1, 99).moves.size(), 32u);
}

TEST(CubeCoordinates, EveryValueReadsBack) {
    // The solved slice value is 494, the last of the C(12, 4) = 495 choices counted from 0.
    const struct {
        int count, solved;
        int (*read)(const Cube&);
        void (*write)(Cube&, int);
    } coordinates[] = {{N_TWIST, 0, corner_twist, write_corner_twist},
                       {N_FLIP, 0, edge_flip, write_edge_flip},
                       {N_SLICE, 494, slice_combination, write_slice_combination}};
    for (const auto& coordinate : coordinates) {
        // One cube takes the values one after another, so each write must replace whatever the
        // last one left.
        Cube cube;
        EXPECT_EQ(coordinate.read(cube), coordinate.solved);
        for (int value = 0; value < coordinate.count; ++value) {
            coordinate.write(cube, value);
            ASSERT_EQ(coordinate.read(cube), value);
            ASSERT_TRUE(cube.corners.is_balanced() && cube.edges.is_balanced() && cube.edges.is_permutation());
        }
        EXPECT_THROW(coordinate.write(cube, -1), ArgumentError);
        EXPECT_THROW(coordinate.write(cube, coordinate.count), ArgumentError);
    }

    Cube cube;
    write_corner_twist(cube, 1);
    write_slice_combination(cube, 1);
    // The last corner takes 2 to bring the sum to 3. The slice edges, 8 to 11, go to places 0, 1,
    // 2 and 4, and the others fill the rest in order.
    EXPECT_THAT(cube.corners.orientation, ElementsAre(1, 0, 0, 0, 0, 0, 0, 2));
    EXPECT_THAT(cube.edges.piece, ElementsAre(8, 9, 10, 0, 11, 1, 2, 3, 4, 5, 6, 7));
    // Piece 8 now stands twice, so the edges are no permutation and the write must refuse.
    cube.edges.piece[3] = 8;
    EXPECT_THROW(write_slice_combination(cube, 0), ArgumentError);
}

TEST(CubeCoordinates, ObservationAndMasks) {
    const Observation solved = observation(Cube());
    EXPECT_EQ(std::ranges::count(solved, 1.0), 54);
    EXPECT_EQ(solved[58], 1.0);
    EXPECT_THAT(action_mask(), testing::Each(1.0));
    // After U, 15 of the 18 turns stay open. After D' the turns of D (9 to 11) are closed and
    // those of U (0 to 2) as well, so these two opposite faces follow each other in one order
    // only.
    EXPECT_EQ(std::ranges::count(canonical_mask(CubeNotation::parse_token("U")), 1.0), 15);
    EXPECT_THAT(canonical_mask(CubeNotation::parse_token("D'")),
                ElementsAre(0, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1, 1, 1, 1));
}

} // namespace
