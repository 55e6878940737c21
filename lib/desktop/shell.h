#pragma once

#include "lib/desktop/caption.h"
#include "lib/desktop/compositor.h"
#include "lib/desktop/notices.h"
#include "lib/desktop/switcher.h"
#include "lib/desktop/taskbar.h"

// The pieces of the desktop, wired to each other. Each owns its state and damages what it changes.
struct Shell {
    Shell(std::shared_ptr<const Canvas> wallpaper, Rect work_area, Address framebuffer);

    DesktopHooks hooks;
    Damage damage;
    WindowStack stack;
    Drag drag;
    DesktopIcons icons;
    StartMenu menu;
    Taskbar taskbar;
    Caption caption;
    Notices notices;
    Switcher switcher;
    Compositor compositor;
};
