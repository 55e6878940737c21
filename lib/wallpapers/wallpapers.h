#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "lib/sched/scheduler.h"
#include "lib/wallpapers/wallpaper_job.h"

// The choice of wallpaper. A chosen design is painted by the task "wallpaper", a slice each round, and replaces the
// old picture only when it is complete.
class Wallpapers {
public:
    using Picture = std::shared_ptr<const Canvas>;
    // Puts a finished picture on the desktop.
    using Install = std::function<void(Picture)>;

    static constexpr std::string_view DEFAULT = "Aurora";
    static constexpr std::array<std::string_view, 5> NAMES{DEFAULT, "Sunset Peaks", "Deep Sea", "Honeycomb",
                                                           "Twilight"};

    // Twilight for any name that is no other design's.
    static std::unique_ptr<WallpaperDesign> design(std::string_view name);

    // The scheduler must outlive it.
    Wallpapers(Scheduler& scheduler, Size screen, Install install);
    Wallpapers(const Wallpapers&) = delete;
    ~Wallpapers();

    // Keeps the boot wallpaper, so that going back to it costs nothing.
    void keep_default(Picture aurora);
    // A name that is not in NAMES changes nothing.
    void choose(std::string_view name);

    // The wallpaper on the desktop, or the one being painted for it.
    std::string_view current() const { return current_; }
    // How far that painting is, while there is one.
    std::optional<int> percent() const;
    Canvas thumbnail(std::string_view name, Size size) const;

private:
    void paint_task();
    void install_job();

    Scheduler& scheduler_;
    Size screen_;
    Install install_;
    std::string_view current_ = DEFAULT;
    Picture aurora_;
    std::unique_ptr<WallpaperJob> job_;
    std::optional<Pid> painter_;
};
