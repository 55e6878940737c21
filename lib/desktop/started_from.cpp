/*
 * Keeps a Launching in the owner's share for the object's lifetime, or none without an owner.
 */
#include "lib/desktop/started_from.h"

#include "lib/desktop/app.h"

StartedFrom::StartedFrom(const App& window_app) : StartedFrom(window_app.opener()) {}

StartedFrom::StartedFrom(ProgramMark::SharedBy owner) {
    if (owner)
        launching_.emplace(ProgramMark::counted_in(std::move(owner)));
}
