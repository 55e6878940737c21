#pragma once

#include <optional>
#include <string_view>

#include "lib/base/error.h"
#include "lib/base/numbers.h"

// One of the 18 face turns. Its index is face × 3 + step.
class CubeMove {
public:
    enum class Step { QUARTER, HALF, PRIME };

    static constexpr int STEPS = 3, N_MOVES = 18;
    static constexpr std::string_view NAMES[N_MOVES] = {"U", "U2", "U'", "R", "R2", "R'", "F", "F2", "F'",
                                                        "D", "D2", "D'", "L", "L2", "L'", "B", "B2", "B'"};

    constexpr CubeMove() = default;
    explicit constexpr CubeMove(int index) : index_(index) {
        if (!in_range(index))
            throw ArgumentError("move index out of range");
    }
    constexpr CubeMove(int face, Step step) : CubeMove(face * STEPS + ordinal(step)) {}

    static constexpr std::optional<CubeMove> from_index(int index) {
        return in_range(index) ? std::optional(CubeMove(index)) : std::nullopt;
    }

    bool operator==(const CubeMove&) const = default;

    constexpr int index() const { return index_; }
    constexpr int face() const { return index_ / STEPS; }
    constexpr Step step() const { return Step{index_ % STEPS}; }
    // How many clockwise quarter turns have the same effect.
    constexpr int power() const { return ordinal(step()) + 1; }
    // The length of the move, in which a prime turn counts as one.
    constexpr int quarter_turns() const { return step() == Step::HALF ? 2 : 1; }
    constexpr CubeMove inverse() const { return {face(), Step{STEPS - power()}}; }
    constexpr std::string_view to_singmaster() const { return NAMES[index_]; }

private:
    static constexpr bool in_range(int index) { return index >= 0 && index < N_MOVES; }

    int index_ = 0;
};
