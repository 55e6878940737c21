#include "lib/ruby/program_globals.h"

#include <new>

#include <ruby.h>

#include "lib/ruby/program_owner.h"
#include "lib/ruby/system_calls.h"

// In Ruby's build (scripts/ruby-patches/).
extern "C" {
extern void (*ruby_plain_global_assigned)(ID id, int fresh);
void ruby_plain_global_forget(ID id);
}

namespace Tessarine {

void ProgramGlobals::watch() {
    ruby_plain_global_assigned = [](ID name, int fresh) { assigned(name, fresh != 0); };
}

// With no memory to note it, the global is everybody's, as the system's are.
void ProgramGlobals::assigned(uintptr_t name, bool fresh) noexcept {
    const SystemCalls& calls = *running_calls;
    if (!fresh || !calls.serving || calls.serving_as != ProgramOwner::As::PROGRAM)
        return;
    std::vector<uintptr_t>& names = calls.serving->globals().names_;
    try {
        if (names.size() == names.capacity())
            names.reserve(2 * names.size() + 4);
        names.push_back(name);
    } catch (const std::bad_alloc&) {
    }
}

void ProgramGlobals::forget() noexcept {
    for (const uintptr_t name : names_)
        ruby_plain_global_forget(name);
    std::vector<uintptr_t>().swap(names_);
}

} // namespace Tessarine
