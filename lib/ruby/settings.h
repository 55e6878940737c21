#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "lib/ruby/value.h"

namespace Tessarine {

// What Ruby keeps for the whole process and a program may set for itself: the separators `$,` `$;` `$/` `$\`, `$DEBUG`,
// `$VERBOSE`, `$0`, the default encodings, `Warning[]`, the collector's stress and whether it is disabled,
// `$stdin`, the traps of signals and the blocks of at_exit and END, ARGV and how far ARGF has read it, what the thread
// does with an exception, its name and priority, its top level (`main`, TOPLEVEL_BINDING, and the instance variables
// and freeze of the thread object, its group and the Ractor), whether the compiler keeps lines of source and its
// default options, whether GC.stat measures the time of collections, what GC::Profiler keeps and RubyVM::OPTS; and the
// collections that GC.count and GC.stat leave out, those before the program started. Every task shares the one
// interpreter, so each program keeps its own here and has them put in force while its code runs; what Ruby keeps
// otherwise is its defaults. What Ruby keeps for the process and no program keeps, programs may not set: see
// close_doors().
class Settings {
public:
    static constexpr int COUNT = 24;
    // RubyVM::OPTS, a copy of which each program is given with its arguments.
    static constexpr int OPTIONS = COUNT - 2;
    // The collections left out, the last of them.
    static constexpr int COLLECTIONS = COUNT - 1;
    // What is in force, as the interpreter holds it. Only a stack may hold one: the collector sees its values there.
    using InForce = std::array<Raw, COUNT>;

    // Notes Ruby's defaults, once the interpreter has started.
    static void keep_defaults();
    static InForce in_force() noexcept;
    // Puts these in force, where they differ from what is.
    static void put_in_force(const InForce& settings) noexcept;
    // Ruby's defaults, under which the system's own Ruby runs.
    static InForce defaults() noexcept;
    // Puts in force an ARGV of its own, a plain array of these words, and a RubyVM::OPTS of its own, for the program
    // whose code runs. Raises as Ruby does where there is no memory for them.
    static void give_arguments(const std::vector<std::string>& words);
    // Puts in force a top level of its own, made now, for the program whose code runs. Raises as Ruby does where there
    // is no memory for it.
    static void give_top_level();

    // From now on GC.count and GC.stat count the collections from here, as a process counts those since it started.
    void count_collections_from_now() noexcept;
    // A program's own, where it set any, and Ruby's defaults elsewhere.
    InForce own() const noexcept;
    // What is in force becomes the program's own. What there is no memory to note is left at Ruby's default.
    void keep(const InForce& settings) noexcept;

private:
    // Unset where the program has Ruby's default.
    std::array<Value, COUNT> own_;
    uint32_t set_ = 0;
};

} // namespace Tessarine
