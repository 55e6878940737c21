/*
 * Polls the input devices in one endless loop, a turn each time the fiber resumes, and writes what
 * has gathered to the serial log.
 */
#include "tests/system/probe/input_log.h"

#include "lib/platform/pics.h"
#include "lib/platform/serial.h"
#include "lib/ruby/fiber.h"
#include "lib/usb/usb.h"

void log_input() {
    Usb usb;
    Keyboard keyboard;
    Mouse mouse(HW::hw_viewport_width(), HW::hw_viewport_height());
    usb.start();
    mouse.setup();
    Pics::open_mouse_line();
    Serial::log("probe: logging input");
    for (;; Fiber::yield()) {
        mouse.poll();
        // USB input goes into the same keyboard and mouse objects, so the loops below log it too.
        usb.poll(keyboard, mouse);
        for (const KeyEvent& event : keyboard.poll())
            Serial::log("key {}{}{}{} {}", event.ctrl ? "ctrl+" : "", event.alt ? "alt+" : "",
                        event.shift ? "shift+" : "", event.name(), static_cast<int>(event.character));
        for (const PointerState& state : mouse.take_states())
            Serial::log("pointer {} {} {}", state.x, state.y, state.buttons);
        if (const int steps = mouse.take_wheel())
            Serial::log("wheel {}", steps);
    }
}
