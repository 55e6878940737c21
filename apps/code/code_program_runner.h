#pragma once

#include <memory>
#include <string>

#include "apps/code/code_workspace.h"

class App;
class Program;

// Runs a code window's text as a task of its own, and tells in the window how that ended.
class CodeProgramRunner {
public:
    // What the program prints goes to the editor.
    CodeProgramRunner(App& editor, CodeWorkspace& workspace) : editor_(editor), workspace_(workspace) {}

    bool running() const { return program_ != nullptr; }
    void run();
    void stop();
    // The window has closed: the program ends as a process whose terminal hangs up.
    void hang_up();
    // Shows the end of a program that is done, and answers whether there was one.
    bool finish();

private:
    std::string_view show_outcome(const Program& program);

    App& editor_;
    CodeWorkspace& workspace_;
    std::shared_ptr<Program> program_;
    std::string run_name_; // The window may show another file by the time the program ends.
};
