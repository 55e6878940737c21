#pragma once

#include <vector>

#include "lib/wallpapers/wallpaper_design.h"

// The view under water: shafts of light from above, the dunes of the seabed, and bubbles.
class DeepSeaWallpaper : public WallpaperDesign {
public:
    static constexpr std::string_view NAME = "Deep Sea";

    std::string_view name() const override { return NAME; }
    int divisor() const override { return 4; }
    void prepare(Size size) override;
    void paint_row(Canvas& canvas, int row) const override;
    void paint_details(Canvas& canvas) const override;

private:
    // Both are fractions of the picture.
    struct Column {
        double beside_light;
        double seabed;
    };

    std::vector<Column> columns_;
    int height_ = 1;
};
