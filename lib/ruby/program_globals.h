#pragma once

#include <cstdint>
#include <vector>

namespace Tessarine {

// The plain globals that a program assigned last, of those that some program brought into being, those that hold what
// they are given. Ruby has one table of globals for every program, through which a program may hand the apps that it
// launches what it made while it runs; but what it left there is nobody's once it has ended, as what the code of an
// installed app's build kept there when the build failed is no app's: each such global that no other code assigned
// since is as if it had never been assigned, and what it held comes back at the next collection. The interpreter's own
// globals ($stdout, $;, $0 and their like) are not plain, and stay.
class ProgramGlobals {
public:
    ProgramGlobals() = default;
    ProgramGlobals(const ProgramGlobals&) = delete;
    ~ProgramGlobals();

    // From now on every assignment of a plain global is noted for the program whose own code makes it, and taken from
    // any program by code of the system's.
    static void watch();

    // What the program put there is no longer anybody's.
    void forget() noexcept;

private:
    static void assigned(uintptr_t name, bool fresh) noexcept;

    // Each name once, though another program may have assigned it since.
    std::vector<uintptr_t> names_;
};

} // namespace Tessarine
