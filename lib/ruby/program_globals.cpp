#include "lib/ruby/program_globals.h"

#include <new>

#include <ruby.h>

#include "lib/ruby/program_owner.h"
#include "lib/ruby/system_calls.h"

// In Ruby's build (scripts/ruby-patches/).
extern "C" {
extern void (*ruby_plain_global_assigned)(ID id, int fresh);
extern void (*ruby_global_entry_made)(ID id);
void ruby_plain_global_forget(ID id);
void ruby_global_entry_drop(ID id);
}

namespace Tessarine {

namespace {

// The globals of the program whose own code runs, if any.
ProgramGlobals* of_the_running_program() noexcept {
    const SystemCalls& calls = *running_calls;
    return calls.serving && calls.serving_as == ProgramOwner::As::PROGRAM ? &calls.serving->globals() : nullptr;
}

// With no memory to note it, the name is left as it is, as the system's are.
void note(std::vector<uintptr_t>& names, uintptr_t name) noexcept {
    try {
        if (names.size() == names.capacity())
            names.reserve(2 * names.size() + 4);
        names.push_back(name);
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

void ProgramGlobals::watch() {
    ruby_plain_global_assigned = [](ID name, int fresh) {
        if (ProgramGlobals* const globals = of_the_running_program(); globals && fresh)
            globals->assigned(name);
    };
    ruby_global_entry_made = [](ID name) {
        if (ProgramGlobals* const globals = of_the_running_program())
            note(globals->entries_, name);
    };
}

// Most often the entry was made by the assignment itself: the name is noted once.
void ProgramGlobals::assigned(uintptr_t name) noexcept {
    if (!entries_.empty() && entries_.back() == name)
        entries_.pop_back();
    note(names_, name);
}

void ProgramGlobals::forget() noexcept {
    for (const uintptr_t name : names_)
        ruby_plain_global_forget(name);
    for (const std::vector<uintptr_t>* const names : {&names_, &entries_})
        for (const uintptr_t name : *names)
            ruby_global_entry_drop(name);
    std::vector<uintptr_t>().swap(names_);
    std::vector<uintptr_t>().swap(entries_);
}

} // namespace Tessarine
