#pragma once

#include <memory>
#include <utility>

#include "lib/wallpapers/wallpaper_design.h"

// Any design without its divisor: a preview is small enough to be painted at its own size.
class ThumbnailDesign : public WallpaperDesign {
public:
    explicit ThumbnailDesign(std::unique_ptr<WallpaperDesign> design) : design_(std::move(design)) {}

    std::string_view name() const override { return design_->name(); }
    void prepare(Size size) override { design_->prepare(size); }
    void paint_row(Canvas& canvas, int row) const override { design_->paint_row(canvas, row); }
    void paint_details(Canvas& canvas) const override { design_->paint_details(canvas); }

private:
    std::unique_ptr<WallpaperDesign> design_;
};
