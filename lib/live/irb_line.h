#pragma once

#include "lib/live/program.h"
#include "lib/ruby/tessarine.h"

// One line typed at the interactive prompt: a part of the program that is the prompt's session, fed to it.
// The session answers errors and Ctrl+C in its reply, so a line as a rule ends FINISHED.
class IrbLine final : public Program {
public:
    IrbLine(Tessarine::Session session, Tessarine::ProgramOwner::Held program, std::string line,
            std::weak_ptr<OutputSink> sink);

    // The line's output, if any, and the next prompt as its last line.
    const std::string& reply() const { return reply_; }
    bool session_closed() const { return session_closed_; }

private:
    void interpret() override;
    // The session ends with the line that leaves it, as irb runs a session's at_exit blocks when it exits.
    bool ends_here() const override { return session_closed_; }

    Tessarine::Session session_;
    std::string reply_;
    bool session_closed_ = false;
};
