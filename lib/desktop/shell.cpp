/*
 * Wires the pieces in the order of their declaration, so each gets references to pieces declared
 * before it; the compositor comes last.
 */
#include "lib/desktop/shell.h"

Shell::Shell(std::shared_ptr<const Canvas> wallpaper, Rect work_area, Address framebuffer)
    : damage(wallpaper->size()),
      stack(damage, work_area),
      drag(damage, stack, work_area),
      icons(damage, hooks, work_area),
      menu(damage, hooks, work_area),
      taskbar(damage, hooks, stack, menu, damage.screen().inset(0, work_area.bottom(), 0, 0)),
      caption(damage, work_area),
      notices(damage),
      switcher(damage, stack, work_area),
      compositor({icons, stack, drag, {&taskbar, &menu, &caption, &notices, &switcher}, work_area}, damage,
                 std::move(wallpaper), framebuffer) {
    // The glass needs the compositor's frost, which exists only once all members are built.
    taskbar.make_glass(compositor.frost());
}
