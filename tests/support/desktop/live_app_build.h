#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "lib/live/live_code.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

// A live app built from its source all at once, for a new program of its own, while the caller keeps the processor:
// what the system's builds do in a task, for a test that has none.
inline std::shared_ptr<LiveApp> build_live_app(std::string_view source, const std::string& file_name) {
    const Scheduler::Held held(Velmar::sched());
    LiveCode::Steps steps(source);
    // What the file's own code sets is the app's, as what its methods set later is.
    const auto program = Tessarine::ProgramOwner::make();
    {
        const Tessarine::ProgramOwner::Entered as_its_own(program.get(), Tessarine::ProgramOwner::As::PROGRAM);
        steps.run();
    }
    return steps.app(file_name, program);
}
