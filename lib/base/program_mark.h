#pragma once

#include <memory>

// Stands for one program while it lives: every task that runs for the program holds its mark, and so does a prompt
// whose lines are one program. What the program is given is noted with the mark, so that the system tells the
// program's own from another's, and knows it has ended once nobody holds the mark. Marks are told apart by their
// objects, which no other mark can have while anything still notes this one.
struct ProgramMark {
    using Held = std::shared_ptr<const ProgramMark>;
    using Noted = std::weak_ptr<const ProgramMark>;

    static Held make() { return std::make_shared<const ProgramMark>(); }
};
