#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lib/live/live_app.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/task.h"

// Turns Ruby source into an app with a window: either it derives a class from App, or it is a sketch, with a
// `draw(canvas, time)` outside any class. Recognition reads lines, not the language.
namespace LiveCode {

// In the order of their lines.
std::vector<std::string> app_classes(std::string_view source);
bool is_sketch(std::string_view source);
bool is_live(std::string_view source);

// Defines what every live app is built on. The system does it at boot, before any program runs; a build does it too
// when it has not been done.
void load_prelude();

// The steps of building a live app: the opening of the source, then the running of the file's code, the making of the
// object of its last app class, or of the sketch, and the asking of what its window opens with, then the app. Running
// raises when the source does not parse or raises itself; when only making or asking the object fails, the app has
// failed.
struct Steps {
    Steps() = default;
    explicit Steps(std::string_view source);
    void run();
    std::shared_ptr<LiveApp> app(const std::string& file_name, Tessarine::ProgramOwner::Held program) const;

    LiveApp::Kind kind = LiveApp::Kind::APP;
    std::string started_class, text;
    Tessarine::Guarded started;
    LiveApp::Opening asked;
};

// The first two, in an interpreted task whose whole work it is, and which runs for the app's program: the file's code
// is preempted as a program's is, and stopped by Ctrl+C.
void build_in_task(Steps& steps, std::string_view source, Pid task);
// All three, for a new program of the app's, in the interpreted task that calls it, where the file's code is preempted
// as the task's own is and stopped as it is. What the build holds is kept aside, and goes when the task is gone.
std::shared_ptr<LiveApp> build_in_callers_task(std::string_view source, const std::string& file_name);

// A message of the last build without the text that a build puts before the file's first line.
std::string tidy(std::string message);

} // namespace LiveCode
