#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "lib/base/dice.h"

// A field of rock in which rubies lie buried. Its cells are numbered row by row. An operation that does not apply to a
// cell changes nothing.
class GemField {
public:
    enum class State { HIDDEN, OPEN, STAKED };

    // The rubies must leave room for the nine cells that the first dig keeps free.
    GemField(int columns, int rows, int gem_count) : columns_(columns), gem_count_(gem_count), cells_(columns * rows) {}

    int columns() const { return columns_; }
    int rows() const { return cells() / columns_; }
    int cells() const { return count_of(cells_); }
    int gem_count() const { return gem_count_; }
    int stakes() const { return count_in(State::STAKED); }

    bool has_gem(int cell) const { return cells_[cell].gem; }
    // How many of the neighbours hide a ruby.
    int touching(int cell) const { return cells_[cell].touching; }
    State state(int cell) const { return cells_[cell].state; }
    std::vector<int> neighbours(int cell) const;

    bool cleared() const { return count_in(State::OPEN) == cells() - gem_count_; }
    std::optional<int> struck_cell() const { return struck_cell_; }

    // The first dig buries the rubies, away from its cell, so it always opens a clearing.
    void dig(int cell, Dice& dice);
    // Digs the neighbours of an open cell that has as many stakes around it as its number says.
    void dig_around(int cell, Dice& dice);
    void toggle_stake(int cell);
    void stake_all_gems();

    // The cells whose look has changed since this was last asked.
    std::vector<int> take_changes() { return std::exchange(changed_cells_, {}); }

private:
    struct Cell {
        State state = State::HIDDEN;
        bool gem = false;
        int touching = 0;
    };

    int count_in(State state) const;
    void set_state(int cell, State state);
    void bury_gems(int first_cell, Dice& dice);
    void open_from(int first_cell);

    int columns_;
    int gem_count_;
    std::vector<Cell> cells_;
    bool buried_ = false;
    std::optional<int> struck_cell_;
    std::vector<int> changed_cells_;
};
