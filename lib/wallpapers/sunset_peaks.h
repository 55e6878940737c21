#pragma once

#include <vector>

#include "lib/wallpapers/mountain_range.h"
#include "lib/wallpapers/wallpaper_design.h"

// A sunset behind three ranges of mountains, with the first stars.
class SunsetPeaksWallpaper : public WallpaperDesign {
public:
    static constexpr std::string_view NAME = "Sunset Peaks";

    std::string_view name() const override { return NAME; }
    void prepare(Size size) override;
    void paint_row(Canvas& canvas, int row) const override;
    void paint_details(Canvas& canvas) const override;

private:
    Color sky_color(Color sky, Point from_sun) const;
    Color mountains_over(Color color, int col, int row) const;

    int height_ = 1;
    Point sun_;
    int sun_radius_ = 1;
    std::vector<MountainRange> ranges_; // the farthest first
};
