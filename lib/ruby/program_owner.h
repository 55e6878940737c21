#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lib/base/program_mark.h"
#include "lib/ruby/held_memory.h"
#include "lib/ruby/program_definitions.h"
#include "lib/ruby/program_globals.h"
#include "lib/ruby/settings.h"
#include "lib/ruby/standard_streams.h"
#include "lib/ruby/value.h"

namespace Tessarine {

struct SystemCalls;

// What one program has of the interpreter, all in one place: its mark, which the rest of the system tells it by, its
// standard streams and its settings. Every task that runs for the program holds it, as does a live app or a prompt
// whose lines are one program, and what the program set ends when the last of them lets go. Its finalizers keep it
// too, but not its code: once nothing that runs its code holds it, its mark ends, and with it all that the system gave
// the program, while the owner waits for its finalizers. Each run of them is its code again, with a mark of its own
// counted in the program's share, and what that run was given ends with it. It is entered at each step
// of those tasks and each call of the app, and left at its end, so that what it sets is in force only while its code
// runs, and never where another program's code or the system's runs.
class ProgramOwner : public std::enable_shared_from_this<ProgramOwner> {
public:
    // Held by what runs the program's code: its mark lasts while any of these does.
    using Held = std::shared_ptr<ProgramOwner>;
    using Noted = std::weak_ptr<ProgramOwner>;
    // Held by what only waits to run code for the program, its finalizers: the owner lasts, its mark does not.
    using Kept = std::shared_ptr<ProgramOwner>;

    // Notes Ruby's defaults, once the interpreter has started.
    static void keep_programs_apart();

    // A new program, with Ruby's defaults. The system's own tasks keep the interpreter's STDOUT and STDERR; a program
    // has its own.
    static Held make(StandardStreams::Owner streams = StandardStreams::Owner::PROGRAM) {
        return std::make_shared<ProgramOwner>(streams)->code();
    }
    explicit ProgramOwner(StandardStreams::Owner streams)
        : streams_(streams),
          arguments_due_(streams == StandardStreams::Owner::PROGRAM),
          top_level_due_(streams == StandardStreams::Owner::PROGRAM),
          counted_(streams == StandardStreams::Owner::PROGRAM) {
        settings_.count_collections_from_now();
    }
    // The words that its ARGV holds, made as its code first runs: none unless its start gives them before.
    void take_arguments(std::vector<std::string> words) { arguments_ = std::move(words); }
    // The file that its code was read from, which Ruby names where none of its lines runs, as at its exit; empty if
    // none was named.
    void take_file(std::string file) { file_ = std::move(file); }
    const std::string& file() const { return file_; }

    // It runs the system's own code, and not a program's.
    bool system() const { return !counted_; }
    // What waits for the program's code keeps it so.
    static Kept kept(const Held& code) { return code ? code->shared_from_this() : nullptr; }
    // To run the program's code: held while its code is, or again, with a new mark, once its code has ended.
    Held code();
    // To run its finalizers: while its code runs, beside it, with its mark, though the code ends without it; once its
    // code has ended, that code again.
    Held finalizers_code();
    // Held while its code is.
    ProgramMark::Held mark() const { return mark_.lock(); }
    // What it counts in: its own, or its launcher's.
    const ProgramMark::SharedBy& share() const { return share_; }
    // The processor time, in ticks, that the tasks that run for it have had, to the end of their last steps.
    int64_t busy_ticks() const { return busy_ticks_; }
    void count_busy(int64_t ticks) { busy_ticks_ += ticks; }
    // Its own code has ended: what it defined finalizers for and still holds has them run then, as a process has at its
    // exit, in a task of their own and in that task's time, once. Told to the host's finalizers as it happens.
    bool ended() const { return ended_; }
    // That run is over or was cut short: none of its finalizers runs after.
    bool finalized() const { return finalized_; }
    // Where its code has ended already, its globals go with that run, as they would with the code's end.
    void finalize() noexcept;
    // Its code was killed from outside, as a process is, or ended at once by exit!, or its end was cut short in the
    // finalizers' task: none of the finalizers of its end runs, and it is told killed.
    bool killed() const { return killed_; }
    void note_killed() { killed_ = true; }
    // The Ctrl+C typed for it that count in its end, the one that stopped its code included, which the finalizers of
    // its end have as its exit blocks have them.
    int stops_in_end() const { return stops_in_end_; }
    void count_stops_in_end(int count) { stops_in_end_ = count; }
    // The plain globals that its code brought into being, which go as it ends.
    ProgramGlobals& globals() { return globals_; }
    // The methods and constants that its code changed in classes that it did not make.
    ProgramDefinitions& definitions() { return definitions_; }
    // The Warning.warn that the program defined, where its own warnings go whatever another program defined since, or
    // 0 where Ruby's own writes them. Its code is running.
    Raw warning_method() noexcept;

    // While a program launches an app: the programs made meanwhile, the app's among them, count in the launcher's share
    // of what the system shares out among programs. They nest, and each task has its own.
    class [[nodiscard]] Launching {
    public:
        explicit Launching(ProgramMark::Held launcher);
        Launching(const Launching&) = delete;
        ~Launching();

    private:
        SystemCalls& calls_;
    };
    // The share that the programs made now count in, where a launch is under way; none otherwise.
    static ProgramMark::SharedBy launching_share() noexcept {
        return launcher_of_new_programs() ? launcher_of_new_programs()->share : nullptr;
    }

    // Where the running code is a program's own, and the program has not yet got one, puts in force a top level of its
    // own, made in its task as its code starts, where its objects are noted as its own.
    static void give_top_level() noexcept;

    // How code runs for the program: as its own code, or as the system's code on its behalf, under Ruby's defaults.
    enum class As { PROGRAM, SYSTEM };

private:
    // What else a program has of the interpreter besides its settings, in force while its code runs whichever way it
    // runs: each is entered in the order written here, once the settings are, and left in the reverse order.
    struct Own {
        ProgramOwner& owner;
        HeldMemory::Entered memory{owner.number_};
        StandardStreams::Entered streams{owner.streams_};
    };

public:
    // One step of a task, around the resume of its fiber. It puts in force what was in force for the task where its
    // last step ended, which is its program's unless the task was preempted inside one of the entries below, and keeps
    // what the code set for that program when the step ends. A task that runs for no program keeps Ruby's settings,
    // and its own streams.
    class [[nodiscard]] Step {
    public:
        Step(SystemCalls& calls, ProgramOwner& task_program) noexcept;
        Step(const Step&) = delete;
        ~Step();

    private:
        SystemCalls& calls_;
        bool entered_;
        Settings::InForce outside_;
        std::optional<Own> own_;
    };

    // Within a step or a call: code that runs for the program given, as it says, with the whole of what the program
    // has of the interpreter in force. They nest.
    class [[nodiscard]] Entered {
    public:
        Entered(ProgramOwner* owner, As as) noexcept;
        Entered(const Entered&) = delete;
        ~Entered();

    private:
        SystemCalls& calls_;
        ProgramOwner* outer_owner_;
        As outer_as_;
        Settings::InForce outside_;
        // Entered where the code comes to the owner from another's.
        std::optional<Own> own_;
    };

private:
    // What is in force where the task's code is.
    static Settings::InForce settings_of(const SystemCalls& calls) noexcept;
    static void keep(const SystemCalls& calls) noexcept;
    // Where the code runs as the program's for the first time, puts its own ARGV in force.
    static void give_arguments(const SystemCalls& calls) noexcept;

    // The program that the running code launches an app for now, if any.
    static const ProgramMark* launcher_of_new_programs() noexcept;

    const ProgramMark::SharedBy share_ =
        launcher_of_new_programs() ? launcher_of_new_programs()->share : ProgramMark::make()->share;
    // What holds the program's code holds the owner and the mark together.
    struct Code {
        Kept owner;
        ProgramMark::Held mark;
        // Finalizers' code beside the program's, whose end is not the program's.
        bool beside = false;
        ~Code();
    };
    // Where its code has ended, whatever its finalizers still have to run: the number goes once they are over, so
    // that they see the program's objects, as at a process's exit.
    void forget_at_end() noexcept;
    Noted code_;
    ProgramMark::Noted mark_;
    StandardStreams streams_;
    Settings settings_;
    Value warning_method_;
    std::vector<std::string> arguments_;
    std::string file_;
    // The system's own tasks share Ruby's ARGV, which is empty and frozen.
    bool arguments_due_;
    // As a process's, its `main`, TOPLEVEL_BINDING and what it keeps on the thread object are its own; the system's
    // own tasks share the interpreter's.
    bool top_level_due_;
    // What it holds is counted: the system's own tasks hold nothing of their own.
    bool counted_;
    ProgramGlobals globals_;
    ProgramDefinitions definitions_;
    int64_t busy_ticks_ = 0;
    int stops_in_end_ = 0;
    // What its objects are noted with while its code runs, or none; and its number, from its code's start to the end
    // of the finalizers that its end runs. The system's own tasks hold nothing of their own.
    HeldMemory::Number number_ = 0;
    std::optional<HeldMemory::Numbered> numbered_;
    bool ended_ = false, finalized_ = false, killed_ = false;
};

} // namespace Tessarine
