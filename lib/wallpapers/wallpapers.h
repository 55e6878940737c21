#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "lib/sched/scheduler.h"
#include "lib/wallpapers/wallpaper_job.h"

// The choice of wallpaper. A chosen design is painted by the task "wallpaper", a slice each round, and replaces the
// old picture only when it is complete. A painting is optional work of the desktop's: without the memory for it, the
// old picture stays and the user is told, whatever the programs hold.
class Wallpapers {
public:
    using Picture = std::shared_ptr<const Canvas>;
    // Puts a finished picture on the desktop.
    using Install = std::function<void(Picture)>;
    // Tells the user what could not be done.
    using Tell = std::function<void(std::string_view)>;

    static constexpr std::string_view DEFAULT = "Aurora";
    static constexpr std::array<std::string_view, 5> NAMES{DEFAULT, "Sunset Peaks", "Deep Sea", "Honeycomb",
                                                           "Twilight"};

    // Twilight for any name that is no other design's.
    static std::unique_ptr<WallpaperDesign> design(std::string_view name);

    // The scheduler must outlive it.
    Wallpapers(Scheduler& scheduler, Size screen, Install install, Tell tell = {});
    Wallpapers(const Wallpapers&) = delete;
    ~Wallpapers();

    // Keeps the boot wallpaper while it is on the desktop, so that going back to it costs nothing until another
    // replaces it.
    void keep_default(Picture aurora);
    // A name that is not in NAMES changes nothing. Without the memory to paint it, the wallpaper stays as it is.
    void choose(std::string_view name);

    // The wallpaper on the desktop, or the one being painted for it.
    std::string_view current() const { return current_; }
    // How far that painting is, while there is one.
    std::optional<int> percent() const;
    Canvas thumbnail(std::string_view name, Size size) const;

private:
    void paint_task();
    void install_job();
    // The painting is dropped for want of memory.
    void give_up(std::string_view name);
    void keep_preview();

    Scheduler& scheduler_;
    Size screen_;
    Install install_;
    Tell tell_;
    std::string_view current_ = DEFAULT;
    // What is on the desktop.
    std::string_view shown_ = DEFAULT;
    Picture aurora_;
    // The boot wallpaper at a quarter of its size, for its thumbnail, once another has replaced it.
    static constexpr int PREVIEW_DIVISOR = 4;
    std::optional<Canvas> aurora_preview_;
    std::unique_ptr<WallpaperJob> job_;
    std::optional<Pid> painter_;
};
