/*
 * Fills each row with a single colour, chosen by the row's share of the height that prepare()
 * stored.
 */
#pragma once

#include "lib/wallpapers/wallpaper_design.h"

// A plain gradient from dark navy down to a dusky rose.
class TwilightWallpaper : public WallpaperDesign {
public:
    static constexpr std::string_view NAME = "Twilight";

    std::string_view name() const override { return NAME; }
    void prepare(Size size) override { height_ = size.height; }
    // With a height of 600, row 300 is at position 128, exactly COLORS[2].
    void paint_row(Canvas& canvas, int row) const override {
        canvas.fill(0, row, canvas.w(), 1, ramp(COLORS, row * 256 / height_));
    }

private:
    static constexpr Color COLORS[] = {0xFF0D1230, 0xFF1F1D4F, 0xFF4A2767, 0xFF8C3468, 0xFFC9566A};

    int height_ = 1;
};
