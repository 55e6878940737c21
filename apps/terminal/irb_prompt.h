#pragma once

#include <memory>
#include <string>

#include "apps/terminal/terminal_job.h"
#include "apps/terminal/terminal_screen.h"
#include "lib/base/program_mark.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/console.h"

class IrbLine;

// The terminal's Ruby prompt: one session of the interpreter, whose lines run as tasks and whose replies it shows.
class IrbPrompt {
public:
    // Makes the helpers of the prelude, once: the system does it at boot, before any program runs.
    static void define_helpers();
    // Gives the top level the helpers and prints the banner.
    explicit IrbPrompt(TerminalScreen& screen);

    const std::string& prompt() const { return prompt_; }
    // A line has closed the session.
    bool has_ended() const { return ended_; }

    // Starts the line. Its job must not outlive the prompt.
    std::unique_ptr<TerminalJob> feed(const std::string& text, std::weak_ptr<OutputSink> sink);
    // Its window has closed: the session ends as a process that its terminal killed, every task of it at once, the
    // line that runs and those that its lines adopted, whatever they rescue.
    void close();

private:
    static constexpr const char* FIRST_PROMPT = "ts> ";

    // A session's definitions are undone however it ends: by `exit`, by a killed line, or with the prompt.
    static Tessarine::ProgramOwner::Held new_session();
    void show_end(const IrbLine& line);
    void show_reply(std::string_view reply);
    // The next prompt waits for what the session that a killed line ended defined to be put back, as the Terminal
    // waits for an ended program's, unless three Ctrl+C came.
    bool settled(const IrbLine& line);

    TerminalScreen& screen_;
    Tessarine::Session session_;
    // Its lines are one program while the session lasts: what one of them opens, the next one reaches.
    Tessarine::ProgramOwner::Held program_ = new_session();
    // A session that a killed line ended, while what it defined is put back.
    Tessarine::ProgramOwner::Kept ended_session_;
    std::string prompt_ = FIRST_PROMPT;
    bool ended_ = false;
};
