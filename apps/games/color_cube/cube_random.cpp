/*
 * Makes cubes from random draws in two ways: by shuffling the pieces into a state that turns can
 * reach, or by walking random turns from the solved cube. The seeded functions try seed, seed + 1
 * and so on, each with a fresh generator, until the cube is not solved. After MAX_ATTEMPTS they
 * throw.
 */
#include "apps/games/color_cube/cube_random.h"

namespace CubeRandom {

namespace {

constexpr int MAX_ATTEMPTS = 1024, MAX_REDRAWS = 64;
constexpr int TO_OPPOSITE_FACE = 3;

int next_bounded(SplitMix64& rng, int bound) {
    return static_cast<int>(rng.next() % static_cast<uint64_t>(bound));
}

template <typename Pieces>
Pieces shuffled(SplitMix64& rng) {
    Pieces pieces;
    // Each position takes one of the pieces not yet placed; the last is left no choice.
    for (int i = 0; i < Pieces::COUNT - 1; ++i)
        std::swap(pieces.piece[i], pieces.piece[i + next_bounded(rng, Pieces::COUNT - i)]);
    for (int i = 0; i < Pieces::COUNT - 1; ++i)
        pieces.orientation[i] = next_bounded(rng, Pieces::SIDES);
    // The last orientation follows from the rest: with three sides and a sum of 5 so far, it
    // becomes 1, for 6 in all.
    pieces.balance_with_last();
    return pieces;
}

Scramble extended(Scramble walk, SplitMix64& rng) {
    const auto last = walk.moves.empty() ? std::nullopt : std::optional(walk.moves.back());
    walk.moves.push_back(next_accepted_move(rng, last));
    walk.cube.apply(walk.moves.back());
    return walk;
}

// A last turn that would solve the cube is drawn again.
std::optional<Scramble> unsolved_walk(SplitMix64 rng, int turns) {
    Scramble walk;
    while (count_of(walk.moves) < turns - 1)
        walk = extended(std::move(walk), rng);
    // Each try extends the same shorter walk, while rng runs on and so gives another draw.
    for (int redraws = 0; redraws <= MAX_REDRAWS; ++redraws) {
        if (Scramble whole = extended(walk, rng); !whole.cube.solved())
            return whole;
    }
    return std::nullopt;
}

} // namespace

Cube uniform_state(SplitMix64& rng) {
    Cube cube{shuffled<CubeCorners>(rng), shuffled<CubeEdges>(rng)};
    // A quarter turn flips the parity of corners and edges alike, so the two must agree; swapping
    // two edges flips just theirs.
    if (cube.corners.parity() != cube.edges.parity())
        std::swap(cube.edges.piece[CubeEdges::COUNT - 2], cube.edges.piece.back());
    return cube;
}

Cube from_seed(uint64_t seed) {
    for (int offset = 0; offset < MAX_ATTEMPTS; ++offset) {
        SplitMix64 rng(seed + offset);
        if (const Cube cube = uniform_state(rng); !cube.solved())
            return cube;
    }
    throw RangeError("from_seed could not leave the solved state after {} attempts", MAX_ATTEMPTS);
}

bool acceptable(std::optional<CubeMove> last, CubeMove candidate) {
    // After face 1, face 4 may follow, but after face 4, face 1 is refused, since 4 == 1 + 3.
    return !last || (last->face() != candidate.face() && last->face() != candidate.face() + TO_OPPOSITE_FACE);
}

CubeMove next_accepted_move(SplitMix64& rng, std::optional<CubeMove> last) {
    while (true) {
        if (const CubeMove candidate(next_bounded(rng, CubeMove::N_MOVES)); acceptable(last, candidate))
            return candidate;
    }
}

Scramble from_scramble(uint64_t seed, int turns) {
    if (turns <= 0)
        return {};
    for (int offset = 0; offset < MAX_ATTEMPTS; ++offset) {
        if (const auto walk = unsolved_walk(SplitMix64(seed + offset), std::min(turns, MAX_SCRAMBLE_LEN)))
            return *walk;
    }
    throw RangeError("from_scramble could not leave the solved state after {} walks", MAX_ATTEMPTS);
}

} // namespace CubeRandom
