#pragma once

#include <optional>

#include "lib/ruby/program_owner.h"

class App;

// While an app's window starts programs, as a Terminal's commands and Code's F5 do, or opens other windows, as Files
// does: the programs and windows made meanwhile are started by whoever owns the window. In one that a program launched
// or opened, they count in that program's share, as the apps that it launches do, and so do their own launches in
// turn: a program takes no more by typing into a window of its own than by launching. In a window that the user
// opened, each has a share of its own. They nest.
class [[nodiscard]] StartedFrom {
public:
    explicit StartedFrom(const App& window_app);
    // For what the share's program asked of the window before, as a line typed ahead: none, where nobody did.
    explicit StartedFrom(ProgramMark::SharedBy owner);
    StartedFrom(const StartedFrom&) = delete;

private:
    std::optional<Tessarine::ProgramOwner::Launching> launching_;
};
