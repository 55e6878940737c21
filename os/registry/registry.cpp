#include "os/registry/registry.h"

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

        // The network

        // A look inside

        // The system itself
    };
}
