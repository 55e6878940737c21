#include "os/registry/registry.h"

#include "apps/games/color_cube/color_cube.h"
#include "apps/games/theseus/theseus.h"
#include "apps/terminal/terminal.h"
#include "lib/desktop/app.h"

std::vector<Apps::Entry> built_in_apps() {
    using namespace Apps;
    using enum Place;
    return {
        // Programming
        entry<Terminal>("Terminal"),

        // Everyday tools

        // Drawing and writing

        // Games
        entry<ColorCube>("Color Cube", LAUNCHER), entry<Theseus>("Theseus", LAUNCHER),

        // The network

        // A look inside

        // The system itself
    };
}
