#pragma once

#include <string_view>

#include "apps/games/gem_miner/gem_field.h"
#include "lib/platform/hw.h"

// One dig from its first stroke to its end: the field, the phase and the time spent.
class GemDig {
public:
    enum class Phase { READY, DIGGING, WON, LOST };

    struct FieldSize {
        std::string_view name;
        int columns;
        int rows;
        int gems;
    };
    static constexpr FieldSize SIZES[] = {{"Small", 9, 9, 10}, {"Medium", 14, 10, 24}, {"Large", 18, 12, 40}};
    static constexpr int SIZE_COUNT = count_of(SIZES);
    static constexpr const FieldSize& LARGEST = SIZES[SIZE_COUNT - 1];

    // The size is an index into SIZES.
    explicit GemDig(int size) : size_(size), field_(SIZES[size].columns, SIZES[size].rows, SIZES[size].gems) {}

    int size() const { return size_; }
    const GemField& field() const { return field_; }
    Phase phase() const { return phase_; }
    bool is_over() const { return phase_ == Phase::WON || phase_ == Phase::LOST; }
    int seconds() const { return saturate<int>(elapsed_ / TICKS_PER_SECOND); }

    // On an open cell it digs the neighbours.
    void dig(int cell, Dice& dice);
    void stake(int cell);
    // Only the time between the first stroke and the end counts.
    void spend(Ticks ticks);

    std::vector<int> take_changes() { return field_.take_changes(); }

private:
    int size_;
    GemField field_;
    Phase phase_ = Phase::READY;
    Ticks elapsed_ = 0;
};
