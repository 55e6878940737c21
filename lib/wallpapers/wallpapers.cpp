#include "lib/wallpapers/wallpapers.h"

#include <algorithm>
#include <utility>

#include "lib/platform/serial.h"
#include "lib/wallpapers/deep_sea.h"
#include "lib/wallpapers/honeycomb.h"
#include "lib/wallpapers/sunset_peaks.h"
#include "lib/wallpapers/thumbnail_design.h"
#include "lib/wallpapers/twilight.h"

namespace {

constexpr Color BLANK_THUMBNAIL = 0xFF10131F;

} // namespace

std::unique_ptr<WallpaperDesign> Wallpapers::design(std::string_view name) {
    if (name == SunsetPeaksWallpaper::NAME)
        return std::make_unique<SunsetPeaksWallpaper>();
    if (name == DeepSeaWallpaper::NAME)
        return std::make_unique<DeepSeaWallpaper>();
    if (name == HoneycombWallpaper::NAME)
        return std::make_unique<HoneycombWallpaper>();
    return std::make_unique<TwilightWallpaper>();
}

Wallpapers::Wallpapers(Scheduler& scheduler, Size screen, Install install)
    : scheduler_(scheduler), screen_(screen), install_(std::move(install)) {}

Wallpapers::~Wallpapers() {
    if (painter_)
        scheduler_.kill(*painter_);
}

void Wallpapers::keep_default(Picture aurora) {
    aurora_ = std::move(aurora);
}

void Wallpapers::choose(std::string_view name) {
    const auto* known = std::ranges::find(NAMES, name);
    if (known == NAMES.end())
        return;
    current_ = *known;
    job_.reset();
    if (name == DEFAULT) {
        if (aurora_)
            install_(aurora_);
        return;
    }
    job_ = std::make_unique<WallpaperJob>(design(name), screen_);
    // The scheduler is asked because the user can end the task.
    if (!painter_ || !scheduler_.alive(*painter_))
        painter_ = scheduler_.spawn("wallpaper", [this] { paint_task(); });
}

std::optional<int> Wallpapers::percent() const {
    return job_ ? std::optional(job_->percent()) : std::nullopt;
}

Canvas Wallpapers::thumbnail(std::string_view name, Size size) const {
    if (name != DEFAULT)
        return WallpaperJob(std::make_unique<ThumbnailDesign>(design(name)), size).finish();
    Canvas canvas(size, BLANK_THUMBNAIL);
    if (aurora_)
        canvas.scale(*aurora_, canvas.bounds());
    return canvas;
}

void Wallpapers::paint_task() {
    while (job_) {
        job_->step();
        if (job_->done())
            install_job();
        Fiber::yield();
    }
}

void Wallpapers::install_job() {
    const std::unique_ptr<WallpaperJob> job = std::move(job_);
    install_(std::make_shared<const Canvas>(std::move(*job).finish()));
    Serial::log("Velmar: wallpaper {} painted in {} ms", job->name(), job->age_ms());
}
