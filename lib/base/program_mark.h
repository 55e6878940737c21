#pragma once

#include <cstdint>
#include <memory>

// Stands for one program while it lives: every task that runs for the program holds its mark, and so does a prompt
// whose lines are one program. What the program is given is noted with the mark, so that the system tells the
// program's own from another's, and knows it has ended once nobody holds the mark. Marks are told apart by their
// objects, which no other mark can have while anything still notes this one.
struct ProgramMark {
    using Held = std::shared_ptr<const ProgramMark>;
    using Noted = std::weak_ptr<const ProgramMark>;

    // What the system hands out to programs in shares is counted by these: each program has one of its own, but for the
    // apps that a program launches, which count in their launcher's, so that launching them takes no more than the
    // launcher may. The launcher's mark is not kept, so it still ends when its program does.
    // Each is numbered in the order made, so that the log can name the programs that say its lines.
    struct Share {
        static inline uint64_t made = 0;
        const uint64_t number = ++made;
    };
    using SharedBy = std::shared_ptr<const Share>;
    using ShareNoted = std::weak_ptr<const Share>;

    SharedBy share = std::make_shared<const Share>();

    static Held make() { return std::make_shared<const ProgramMark>(); }
    static Held counted_in(const ProgramMark& launcher) { return counted_in(launcher.share); }
    static Held counted_in(SharedBy share) {
        auto mark = std::make_shared<ProgramMark>();
        mark->share = std::move(share);
        return mark;
    }
};
