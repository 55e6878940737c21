#pragma once

#include "lib/base/error.h"
#include "lib/base/program_mark.h"

// Whom a network operation, a connection or a socket works for: the system's own work, or one program. A program
// reaches only what works for it, and may hold only a share of the local ports, so that no program starves another
// and however many they take, the system's own fetches find one free.
class Asker {
public:
    // The system's own work.
    Asker() = default;
    explicit Asker(const ProgramMark::Held& program)
        : kind_(Kind::PROGRAM), program_(program), share_(program->share) {}

    bool is_system() const { return kind_ == Kind::SYSTEM; }
    bool is_program() const { return kind_ == Kind::PROGRAM; }
    // Why what worked for a program that has ended has ended, and refuses every call.
    static constexpr char ENDED[] = "its program has ended";

    // A program's, once nobody holds its mark: nothing that was its own is anybody's now.
    bool ended() const { return is_program() && program_.expired(); }
    // IOError once it has ended.
    void refuse_if_ended() const {
        if (ended())
            throw Error("IOError", ENDED);
    }
    // The program's mark, noted; none for the system.
    const ProgramMark::Noted& program() const { return program_; }
    // What its program's share is counted by: its own, or its launcher's; none for the system.
    const ProgramMark::ShareNoted& share() const { return share_; }
    // Programs, both, counted in one share.
    bool shares_with(const Asker& other) const {
        return is_program() && other.is_program() && !share_.owner_before(other.share_) &&
               !other.share_.owner_before(share_);
    }

    bool operator==(const Asker& other) const {
        return kind_ == other.kind_ && !program_.owner_before(other.program_) && !other.program_.owner_before(program_);
    }

private:
    enum class Kind { SYSTEM, PROGRAM };

    Kind kind_ = Kind::SYSTEM;
    ProgramMark::Noted program_;
    ProgramMark::ShareNoted share_;
};
