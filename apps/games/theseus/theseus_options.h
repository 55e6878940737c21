#pragma once

#include "apps/games/theseus/theseus_mazes.h"
#include "apps/games/theseus/theseus_search.h"

// The player's choice of maze, difficulty and behaviour. Stepping past the last of each comes round to the first.
class TheseusOptions {
public:
    static constexpr uint32_t RANDOM_SEED = 12345;

    // The preset that was chosen last, even if a random maze has replaced it.
    const TheseusMazes::Layout& layout() const { return TheseusMazes::LAYOUTS[layout_]; }
    const TheseusMazes::Difficulty& difficulty() const { return TheseusMazes::DIFFICULTIES[difficulty_]; }
    const TheseusSearch::Behavior& behavior() const { return TheseusSearch::BEHAVIORS[behavior_]; }

    std::string_view layout_name() const { return layout_random_ ? "Random" : layout().label; }
    std::string_view layout_short_name() const { return layout_random_ ? "Rand" : layout().short_label; }

    void cycle_layout(int step) {
        layout_ = floor_mod(layout_ + step, count_of(TheseusMazes::LAYOUTS));
        layout_random_ = false;
    }
    void cycle_difficulty(int step) {
        difficulty_ = floor_mod(difficulty_ + step, count_of(TheseusMazes::DIFFICULTIES));
    }
    void cycle_behavior(int step) { behavior_ = floor_mod(behavior_ + step, count_of(TheseusSearch::BEHAVIORS)); }

    // Goes on to the next random maze and answers its seed.
    uint32_t choose_random_layout() {
        layout_random_ = true;
        return maze_seed_ += SEED_STEP;
    }

private:
    static constexpr uint32_t SEED_STEP = 2654435761;

    int layout_ = 0, difficulty_ = 0, behavior_ = 0;
    bool layout_random_ = false;
    uint32_t maze_seed_ = RANDOM_SEED;
};
