#include "lib/live/bindings/bindings.h"

#include <utility>

#include "lib/ruby/tessarine.h"

void Bindings::install() {
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    bind_platform();
    bind_graphics();
    bind_widgets();
    bind_desktop();
    bind_system();
    bind_network();
    // The prompt's helpers and every live app reach the system through these: no program redefines them for another.
    Tessarine::eval("Velmar.freeze; Port.freeze", "(bindings)");
}
