#include "lib/ruby/program_globals.h"

#include <algorithm>
#include <new>
#include <unordered_map>

#include <ruby.h>

#include "lib/ruby/program_owner.h"
#include "lib/ruby/system_calls.h"

// In Ruby's build (scripts/ruby-patches/).
extern "C" {
extern void (*ruby_plain_global_assigned)(ID id, int fresh);
void ruby_plain_global_forget(ID id);
}

namespace Tessarine {
namespace {

// Who assigned each plain global last, of the programs that are still there. It outlives every program, those that
// objects kept at the exit hold among them.
std::unordered_map<uintptr_t, ProgramGlobals*>& last_assigned() {
    static auto* const programs = new std::unordered_map<uintptr_t, ProgramGlobals*>;
    return *programs;
}

} // namespace

ProgramGlobals::~ProgramGlobals() {
    for (const uintptr_t name : names_)
        if (const auto found = last_assigned().find(name); found != last_assigned().end() && found->second == this)
            last_assigned().erase(found);
}

void ProgramGlobals::watch() {
    ruby_plain_global_assigned = [](ID name, int fresh) { assigned(name, fresh != 0); };
}

// With no memory to note it, the global is the system's, and stays as it is.
void ProgramGlobals::assigned(uintptr_t name, bool fresh) noexcept {
    const SystemCalls& calls = *running_calls;
    ProgramGlobals* program =
        calls.serving && calls.serving_as == ProgramOwner::As::PROGRAM ? &calls.serving->globals() : nullptr;
    auto& programs = last_assigned();
    const auto found = programs.find(name);
    if (found != programs.end() && found->second == program)
        return;
    if (!program) {
        if (found != programs.end())
            programs.erase(found);
        return;
    }
    // One that the system's code or Ruby's assigned first is everybody's, whoever assigns it since.
    if (found == programs.end() && !fresh)
        return;
    std::vector<uintptr_t>& names = program->names_;
    try {
        if (std::ranges::find(names, name) == names.end()) {
            if (names.size() == names.capacity())
                names.reserve(2 * names.size() + 4);
            names.push_back(name);
        }
        programs[name] = program;
    } catch (const std::bad_alloc&) {
        programs.erase(name);
    }
}

void ProgramGlobals::forget() noexcept {
    for (const uintptr_t name : names_)
        if (const auto found = last_assigned().find(name); found != last_assigned().end() && found->second == this) {
            last_assigned().erase(found);
            ruby_plain_global_forget(name);
        }
    names_.clear();
}

} // namespace Tessarine
