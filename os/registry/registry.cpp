#include "os/registry/registry.h"

#include "lib/desktop/app.h"

std::vector<Apps::Entry> built_in_apps() {
    using namespace Apps;
    using enum Place;
    return {
        // Programming

        // Everyday tools

        // Drawing and writing

        // Games

        // The network

        // A look inside

        // The system itself
    };
}
