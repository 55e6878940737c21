#include "lib/live/live_build.h"

#include "lib/ruby/tessarine.h"

LiveBuild::LiveBuild(std::string file_name, std::string source, std::weak_ptr<OutputSink> sink,
                     Tessarine::ProgramOwner::Held program)
    : Program("build " + file_name, std::move(source), std::move(sink), program),
      file_name_(std::move(file_name)),
      app_program_(std::move(program)) {}

std::shared_ptr<LiveApp> LiveBuild::app() const {
    return steps_.app(file_name_, app_program_);
}

// What the build holds is here, and not on the task's stack, which a kill drops without unwinding. A build that fails
// leaves no app whose definitions the file's code made.
void LiveBuild::interpret() {
    try {
        LiveCode::build_in_task(steps_, source(), pid());
    } catch (...) {
        Tessarine::undo_definitions();
        throw;
    }
}
