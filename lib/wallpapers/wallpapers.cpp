#include "lib/wallpapers/wallpapers.h"

#include <algorithm>
#include <utility>

#include "lib/platform/serial.h"
#include "lib/sched/memory_watch.h"
#include "lib/wallpapers/aurora.h"
#include "lib/wallpapers/deep_sea.h"
#include "lib/wallpapers/honeycomb.h"
#include "lib/wallpapers/sunset_peaks.h"
#include "lib/wallpapers/thumbnail_design.h"
#include "lib/wallpapers/twilight.h"

namespace {

constexpr Color BLANK_THUMBNAIL = 0xFF10131F;
// What a painting must leave free besides its own canvases: the kernel keeps the last megabyte from the system too.
constexpr int64_t ROOM_BESIDE_A_PAINTING = 2 * MIB;

int64_t bytes_of(Size size) {
    return int64_t{size.width} * size.height * static_cast<int64_t>(sizeof(Color));
}

} // namespace

std::unique_ptr<WallpaperDesign> Wallpapers::design(std::string_view name) {
    if (name == AuroraWallpaper::NAME)
        return std::make_unique<AuroraWallpaper>();
    if (name == SunsetPeaksWallpaper::NAME)
        return std::make_unique<SunsetPeaksWallpaper>();
    if (name == DeepSeaWallpaper::NAME)
        return std::make_unique<DeepSeaWallpaper>();
    if (name == HoneycombWallpaper::NAME)
        return std::make_unique<HoneycombWallpaper>();
    return std::make_unique<TwilightWallpaper>();
}

Wallpapers::Wallpapers(Scheduler& scheduler, Size screen, Install install, Tell tell)
    : scheduler_(scheduler), screen_(screen), install_(std::move(install)), tell_(std::move(tell)) {}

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
    job_.reset();
    if (name == DEFAULT && aurora_) {
        current_ = shown_ = DEFAULT;
        install_(aurora_);
        return;
    }
    current_ = shown_;
    // The painting's canvases are had before it starts, so that nothing that programs take meanwhile can stop it.
    std::unique_ptr<WallpaperDesign> chosen = design(name);
    const int divisor = std::max(chosen->divisor(), 1);
    const int64_t needed = bytes_of(screen_) + bytes_of({screen_.width / divisor, screen_.height / divisor});
    if (!MemoryWatch::has_room(needed + ROOM_BESIDE_A_PAINTING))
        return give_up(*known);
    try {
        job_ = std::make_unique<WallpaperJob>(std::move(chosen), screen_);
    } catch (const std::bad_alloc&) {
    }
    if (!job_)
        return give_up(*known);
    current_ = *known;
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
    else if (aurora_preview_)
        canvas.scale(*aurora_preview_, canvas.bounds());
    return canvas;
}

void Wallpapers::paint_task() {
    while (job_) {
        try {
            job_->step();
            if (job_->done())
                install_job();
        } catch (const std::bad_alloc&) {
            job_.reset();
            if (current_ != shown_)
                give_up(current_);
        }
        Fiber::yield();
    }
}

void Wallpapers::install_job() {
    const std::unique_ptr<WallpaperJob> job = std::move(job_);
    const auto picture = std::make_shared<const Canvas>(std::move(*job).finish());
    install_(picture);
    shown_ = current_;
    if (shown_ == DEFAULT) {
        aurora_ = picture;
        aurora_preview_.reset();
    } else if (aurora_) {
        keep_preview();
    }
    Serial::log("Velmar: wallpaper {} painted in {} ms", job->name(), job->age_ms());
}

void Wallpapers::give_up(std::string_view name) {
    current_ = shown_;
    if (tell_)
        tell_(fmt::format("Not enough memory to paint {}: the wallpaper stays {}", name, shown_));
}

// The boot wallpaper is kept only while it is on the desktop, and painted again when it is chosen, so that no wallpaper
// costs more than another of what the desktop keeps for its own work; what its thumbnail is made from is small.
void Wallpapers::keep_preview() {
    try {
        Canvas preview(std::max(screen_.width / PREVIEW_DIVISOR, 1), std::max(screen_.height / PREVIEW_DIVISOR, 1));
        preview.scale(*aurora_, preview.bounds());
        aurora_preview_.emplace(std::move(preview));
    } catch (const std::bad_alloc&) {
    }
    aurora_.reset();
}
