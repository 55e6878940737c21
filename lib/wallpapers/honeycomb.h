#pragma once

#include "lib/wallpapers/wallpaper_design.h"

// Hexagonal cells, lit from above, on a diagonal from indigo to crimson; about one in eleven is a bright gem.
class HoneycombWallpaper : public WallpaperDesign {
public:
    static constexpr std::string_view NAME = "Honeycomb";

    std::string_view name() const override { return NAME; }
    int divisor() const override { return 2; }
    void prepare(Size size) override;
    void paint_row(Canvas& canvas, int row) const override;

private:
    Point nearest_centre(Point pixel) const;
    Point centre_in_row(int x, int cell_row) const;
    Color tone(Point centre) const;
    Color shaded(Color tone, Point offset) const;

    Size size_;
    // Between the centres of neighbours in a row, and between two rows of centres.
    int spacing_ = 1;
    int row_height_ = 1;
};
