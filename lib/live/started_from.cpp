/*
 * Takes a counted_in() mark from the window's opener, if it has one.
 */
#include "lib/live/started_from.h"

#include "lib/desktop/app.h"

StartedFrom::StartedFrom(const App& window_app) {
    if (ProgramMark::SharedBy owner = window_app.opener())
        launching_.emplace(ProgramMark::counted_in(std::move(owner)));
}
