#include "lib/gfx/raster_images.h"

#include "lib/gfx/mask.h"
#include "lib/gfx/pixel_runs.h"
#include "lib/gfx/stretched_rows.h"

namespace {

// A source laid over a target with its top-left pixel at some place. Parts of it are then put down, named in the
// target's coordinates and cut to where the source and the clip overlap.
class Overlay {
public:
    Overlay(Raster& target, const Raster& source, int64_t x, int64_t y)
        : target_(target), source_(source), area_{x, y, source.w(), source.h()}, overlap_(target.visible(area_)) {}

    const WideRect& area() const { return area_; }

    // Calls transfer(run, source run, count) for each row, from the top.
    template <typename Transfer>
    void for_each_run(const WideRect& wanted, Transfer transfer) const {
        const Rect part = wanted.cut_to(overlap_);
        if (part.empty())
            return;
        for (int y = part.top(); y < part.bottom(); ++y)
            transfer(target_.at(part.left(), y), source_at(part.left(), y), part.width());
    }

    void copy(const WideRect& part) const { for_each_run(part, PixelRuns::copy); }
    void copy(const WideEdges& part) const { copy(WideRect::from(part.cut_to(overlap_))); }

    void copy_through(const Mask& mask, const Mask::Placement& placement) const {
        mask.for_each_pixel(placement, overlap_, [this](int x, int y, int coverage) {
            Color& pixel = *target_.at(x, y);
            pixel = Gfx::over(pixel, *source_at(x, y), coverage);
        });
    }

    // The rows that two corners share: the pixels between them, then those of the corners that show.
    void copy_band(const Mask& mask, const WideEdges& band, const std::optional<Mask::Placement>& left,
                   const std::optional<Mask::Placement>& right) const {
        copy(band.inset(mask.side(), 0));
        for (const std::optional<Mask::Placement>& corner : {left, right})
            if (corner)
                copy_through(mask, *corner);
    }

    // The part's edges are found in wider numbers, so a part anywhere that 64 bits reach keeps the corners it has.
    void copy_round(const WideRect& part, int64_t radius, RoundCorners which) const {
        radius = std::max<int64_t>(Mask::fitted_radius(radius, part), 0);
        const WideEdges edges = part.edges();
        const int64_t top_rows = ordinal(which) & ordinal(RoundCorners::TOP) ? radius : 0;
        const int64_t bottom_rows = ordinal(which) & ordinal(RoundCorners::BOTTOM) ? radius : 0;
        copy(WideEdges{edges.left, edges.top + top_rows, edges.right, edges.bottom - bottom_rows});

        const Mask mask = Mask::corner(radius);
        const auto [top_left, top_right, bottom_left, bottom_right] = mask.corners_within(edges, overlap_);
        if (top_rows > 0)
            copy_band(mask, {edges.left, edges.top, edges.right, edges.top + radius}, top_left, top_right);
        if (bottom_rows > 0)
            copy_band(mask, {edges.left, edges.bottom - radius, edges.right, edges.bottom}, bottom_left, bottom_right);
    }

private:
    const Color* source_at(int x, int y) const {
        return source_.at(static_cast<int>(x - area_.x), static_cast<int>(y - area_.y));
    }

    Raster& target_;
    const Raster& source_;
    WideRect area_;
    Rect overlap_;
};

} // namespace

void RasterImages::blit(Raster& target, const Raster& source, Point place, const BlitOptions& options) {
    const int alpha = options.alpha;
    if (alpha <= 0)
        return;
    const Overlay overlay(target, source, int64_t{place.x} - options.sx, int64_t{place.y} - options.sy);
    const WideRect part{place.x, place.y, options.w.value_or(source.w()), options.h.value_or(source.h())};
    if (!options.per_pixel && alpha >= 255)
        return overlay.copy(part);
    const auto blend = options.per_pixel ? PixelRuns::blend_per_pixel : PixelRuns::blend;
    overlay.for_each_run(part, [&](Color* run, const Color* pixels, int count) { blend(run, pixels, count, alpha); });
}

void RasterImages::blit_round(Raster& target, const Raster& source, Point place, int radius, RoundCorners which) {
    const Overlay overlay(target, source, place.x, place.y);
    overlay.copy_round(overlay.area(), radius, which);
}

void RasterImages::copy_round(Raster& target, const Raster& source, const WideRect& area, int64_t radius) {
    if (radius >= 0)
        Overlay(target, source, 0, 0).copy_round(area, radius, RoundCorners::ALL);
}

// The part shown lies inside the area, so its distances from the area's edges fit in 64 bits.
void RasterImages::scale(Raster& target, const Raster& source, const WideRect& area) {
    const Rect part = target.visible(area);
    if (part.empty() || source.bounds().empty())
        return;
    StretchedRows rows(source, area.w, part.left() - area.x, part.width());
    for (int y = part.top(); y < part.bottom(); ++y) {
        const auto sample = StretchedRows::sample(y - area.y, source.h(), area.h);
        const Color* upper = rows.row(sample.first);
        const Color* lower = rows.row(sample.second);
        PixelRuns::mix(target.at(part.left(), y), upper, lower, part.width(), sample.weight);
    }
}
