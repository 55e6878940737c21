#include "lib/live/bindings/bindings.h"

#include <utility>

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
}
