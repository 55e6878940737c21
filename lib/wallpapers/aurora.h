#pragma once

#include "lib/wallpapers/wallpaper_design.h"

// "Aurora", the wallpaper that the system starts with, as a design like the others: the night sky painted small and
// stretched, then its stars, the gem and the system's name.
class AuroraWallpaper : public WallpaperDesign {
public:
    static constexpr std::string_view NAME = "Aurora";

    std::string_view name() const override { return NAME; }
    int divisor() const override { return 4; }
    void prepare(Size size) override;
    void paint_row(Canvas& canvas, int row) const override;
    void paint_details(Canvas& canvas) const override;

private:
    // The sky is painted whole, where the column's curtains are worked out once: its rows are copied from here.
    Canvas sky_{0, 0};
};
