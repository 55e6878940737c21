/*
 * Opens, stakes and strikes cells. The first dig of a hidden cell buries the rubies and counts
 * them into their neighbours; from then on a dig strikes a ruby or opens a cell and spreads from
 * there. State changes go through set_state, which also lists the cell for take_changes.
 */
#include "apps/games/gem_miner/gem_field.h"

#include <algorithm>

#include "lib/gfx/geometry.h"

using enum GemField::State;

std::vector<int> GemField::neighbours(int cell) const {
    // The square of nine cells, cut off at the field's edges: with 9 columns, cell 0 has the
    // neighbours 1, 9 and 10.
    const Point place{cell % columns_, cell / columns_};
    const Rect around = Rect::at(place, {1, 1}).inset(-1).intersection(Rect::of({columns_, rows()}));
    std::vector<int> found;
    for (int y = around.top(); y < around.bottom(); ++y)
        for (int x = around.left(); x < around.right(); ++x)
            if (Point{x, y} != place)
                found.push_back(y * columns_ + x);
    return found;
}

void GemField::dig(int cell, Dice& dice) {
    if (state(cell) != HIDDEN)
        return;
    if (!std::exchange(buried_, true))
        bury_gems(cell, dice);
    // A struck cell stays HIDDEN and is not listed as changed.
    if (has_gem(cell))
        struck_cell_ = cell;
    else
        open_from(cell);
}

void GemField::dig_around(int cell, Dice& dice) {
    const std::vector<int> around = neighbours(cell);
    // Stakes are taken at their word: a wrong one leaves a ruby among the cells dug here, and it
    // is struck.
    const auto staked = std::ranges::count_if(around, [&](int other) { return state(other) == STAKED; });
    if (state(cell) == OPEN && staked == touching(cell))
        for (const int other : around)
            dig(other, dice);
}

void GemField::toggle_stake(int cell) {
    if (state(cell) != OPEN)
        set_state(cell, state(cell) == STAKED ? HIDDEN : STAKED);
}

void GemField::stake_all_gems() {
    for (int cell = 0; cell < cells(); ++cell)
        if (has_gem(cell) && state(cell) == HIDDEN)
            set_state(cell, STAKED);
}

int GemField::count_in(State state) const {
    return static_cast<int>(std::ranges::count(cells_, state, &Cell::state));
}

void GemField::set_state(int cell, State state) {
    cells_[cell].state = state;
    changed_cells_.push_back(cell);
}

void GemField::bury_gems(int first_cell, Dice& dice) {
    std::vector<int> kept_free = neighbours(first_cell);
    kept_free.push_back(first_cell);
    // Only a buried ruby advances the count; a roll on a taken or kept cell is made again.
    for (int buried = 0; buried < gem_count_;) {
        const int cell = dice.roll(cells());
        if (has_gem(cell) || std::ranges::count(kept_free, cell) > 0)
            continue;
        cells_[cell].gem = true;
        for (const int other : neighbours(cell))
            ++cells_[other].touching;
        ++buried;
    }
}

void GemField::open_from(int first_cell) {
    for (std::vector<int> pending{first_cell}; !pending.empty();) {
        const int cell = pending.back();
        pending.pop_back();
        // A cell can be pending more than once, and a stake stops the spread.
        if (state(cell) != HIDDEN)
            continue;
        set_state(cell, OPEN);
        if (touching(cell) == 0)
            std::ranges::copy(neighbours(cell), std::back_inserter(pending));
    }
}
