/*
 * Advances a painting by one unit per call and keeps its progress in next_row_, next_band_ and
 * detailed_. paint_next() picks the unit from these, step() repeats it for a slice of time, and
 * finish() repeats it to the end. With a divisor the rows go into small_, which scale_band()
 * stretches into canvas_ before the details are drawn.
 */
#include "lib/wallpapers/wallpaper_job.h"

#include <algorithm>
#include <utility>

#include "lib/platform/port.h"

namespace {

// In percent of the work; the rows have the rest.
constexpr int SCALING_SHARE = 35, DETAILS_SHARE = 5;

int share_done(int share, int done, const Canvas& canvas) {
    return share * done / std::max(canvas.h(), 1);
}

} // namespace

WallpaperJob::WallpaperJob(std::unique_ptr<WallpaperDesign> design, Size size)
    : design_(std::move(design)), canvas_(size), started_(Port::ticks()) {
    if (const int divisor = design_->divisor(); divisor > 1)
        small_.emplace(size.width / divisor, size.height / divisor);
    // Comes after small_ is made, because rows() chooses the canvas by it.
    design_->prepare(rows().size());
}

int WallpaperJob::percent() const {
    if (done())
        return 100;
    if (!small_)
        return share_done(100 - DETAILS_SHARE, next_row_, canvas_);
    // The rows count for 60 here, so half of them painted gives 30.
    return share_done(100 - DETAILS_SHARE - SCALING_SHARE, next_row_, *small_) +
           share_done(SCALING_SHARE, next_band_, canvas_);
}

int64_t WallpaperJob::age_ms() const {
    return (Port::ticks() - started_) * MILLIS_PER_TICK;
}

void WallpaperJob::paint_next() {
    if (next_row_ < rows().h()) {
        design_->paint_row(rows(), next_row_++);
    } else if (small_ && next_band_ < canvas_.h()) {
        scale_band();
    } else {
        design_->paint_details(canvas_);
        detailed_ = true;
    }
}

void WallpaperJob::scale_band() {
    const auto clip = canvas_.clipped(Rect::at(0, next_band_, canvas_.w(), BAND_ROWS));
    // Scales to the full bounds each time and leaves it to the clip to keep one band, so that the
    // bands fit together.
    canvas_.scale(*small_, canvas_.bounds());
    next_band_ = std::min(next_band_ + BAND_ROWS, canvas_.h());
}

void WallpaperJob::step() {
    // The time is checked only between units, so a long unit overruns the slice.
    for (const Ticks start = Port::ticks(); !done() && Port::ticks() - start < SLICE_TICKS;)
        paint_next();
}

Canvas WallpaperJob::finish() && {
    while (!done())
        paint_next();
    return std::move(canvas_);
}
