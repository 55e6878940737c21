#pragma once

#include <memory>
#include <optional>

#include "lib/platform/hw.h"
#include "lib/wallpapers/wallpaper_design.h"

// One painting of a design, in small units of work: its rows, then the bands that stretch them, then its details.
class WallpaperJob {
public:
    static constexpr Ticks SLICE_TICKS = 2;
    static constexpr int BAND_ROWS = 24;

    WallpaperJob(std::unique_ptr<WallpaperDesign> design, Size size);

    std::string_view name() const { return design_->name(); }
    bool done() const { return detailed_; }
    int percent() const;
    int64_t age_ms() const;

    // One unit; the job must not be done.
    void paint_next();
    // As many as fit into a slice.
    void step();
    // Paints whatever is left and gives the picture away.
    Canvas finish() &&;

private:
    Canvas& rows() { return small_ ? *small_ : canvas_; }
    void scale_band();

    std::unique_ptr<WallpaperDesign> design_;
    Canvas canvas_;
    // Where the rows go if the design has a divisor.
    std::optional<Canvas> small_;
    int next_row_ = 0;
    int next_band_ = 0;
    bool detailed_ = false;
    Ticks started_;
};
