#pragma once

#include <memory>
#include <string>

#include "lib/live/live_code.h"
#include "lib/live/program.h"

// The building of a live app as a task of its own, so that the file's own code, its classes and its initialize, and
// whatever a program made of what they call, are preempted like any program's and stopped by Ctrl+C. Its starter
// takes the app once the build has FINISHED, in its own time.
class LiveBuild final : public Program {
public:
    LiveBuild(std::string file_name, std::string source, std::weak_ptr<OutputSink> sink,
              Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make());

    // The app, whose first calls into its object, for its title and size, the caller makes.
    std::shared_ptr<LiveApp> app() const;
    // A build that did not finish leaves no app whose methods could read what the file's code kept in globals.
    void let_go_of_globals() const { app_program_->globals().forget(); }
    const Tessarine::ProgramOwner::Held& app_program() const { return app_program_; }

private:
    void interpret() override;
    // The app's program goes on in the app.
    bool ends_here() const override { return false; }

    std::string file_name_;
    // The app's, which the task runs for.
    Tessarine::ProgramOwner::Held app_program_;
    LiveCode::Steps steps_;
};
