#pragma once

#include <array>
#include <vector>

#include "apps/race/race_scene.h"
#include "lib/gfx/geometry.h"

// A plasma in integer arithmetic, a row at a time: four sine waves from a table are added up and looked up in a
// palette. The twin of plasma.rb.
class RacePlasma final : public RaceScene {
public:
    static constexpr int TABLE = 256;

    explicit RacePlasma(Size size);

    std::span<const Color> pixels() const override { return pixels_; }

private:
    void prepare(int64_t round) override;
    void work(int row) override { render_row(row); }
    void fill_tables();
    void render_row(int row);

    int width_;
    std::vector<Color> pixels_;
    std::array<int, TABLE> sine_{};
    std::array<Color, TABLE> palette_{};
    int64_t time_ = 0;
};
