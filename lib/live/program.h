#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/base/error.h"
#include "lib/sched/task.h"

// One run of a user's Ruby source, as a task of its own. Its app starts it, asks done() in every frame, and then reads
// the outcome. It lives in a shared_ptr, which the task shares.
class Program : public std::enable_shared_from_this<Program> {
public:
    enum class State {
        RUNNING,
        FINISHED, // it ran to its end: see value()
        STOPPED,  // by Ctrl+C
        FAILED,   // by any other exception
        KILLED,   // its task has vanished
    };

    // It is a program of its own unless it is given the mark of one that it is a part of. Its code reads its file's
    // name as __FILE__ and its backtraces name it; source with no file of its own is "(eval)".
    Program(std::string name, std::string source, std::weak_ptr<OutputSink> sink,
            Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make(), std::string file = "(eval)");
    virtual ~Program() = default;

    // Its first line runs in the scheduler's next round.
    void start();
    // Raises Interrupt in each of its tasks, which each is free to rescue.
    void stop();
    // Ends its tasks at once, which no rescue outlasts.
    void kill();
    // The window that it runs in has closed: as a process whose terminal hangs up, it ends whatever its code rescues,
    // its ensure clauses run, and then its end, its exit blocks and the finalizers of its end among it.
    void hang_up();
    // A program that ends with this run is done once the last of its tasks has ended, the fibers that it adopted
    // included, and then the finalizers that its end runs, as a process's exit is after them; one that goes on in a
    // longer one is done with its own task.
    bool done();

    State state() const { return state_; }
    // The inspected value of its last expression.
    const std::string& value() const { return value_; }
    const std::string& error_class() const { return error_class_; }
    const std::string& error_message() const { return error_message_; }
    // The Ctrl+C typed for it so far.
    int stops() const { return stops_; }
    // From its making until now, or until its end.
    Ticks ticks() const;

protected:
    const std::string& source() const { return source_; }
    Pid pid() const { return pid_; }
    virtual void interpret();
    // Whether the program ends with this run: so it does unless it is a part of a longer one, as a line of the prompt.
    virtual bool ends_here() const { return true; }

private:
    void execute();
    void settle(const std::optional<Error>& failure) noexcept;
    void end(State state);
    std::vector<Pid> tasks() const;
    // Tells its owner how many stops were typed for it, which count in its end.
    void count_stops_in_end();
    bool undoing() const;

    std::string name_;
    std::string source_;
    std::string file_;
    std::weak_ptr<OutputSink> sink_;
    Tessarine::ProgramOwner::Held program_;
    // Its code, which its tasks hold, from its start, and its owner, which outlives the code while its finalizers
    // run and what the code defined is put back.
    Tessarine::ProgramOwner::Noted code_, owner_;
    // Its owner until it is done, which tells whether what its code left was killed: its other tasks, or the
    // finalizers of its end.
    Tessarine::ProgramOwner::Kept ending_;
    State state_ = State::RUNNING;
    // Its code has ended while tasks that it left run on, and whether a stop came once it had.
    bool outlived_ = false, stopped_after_ = false;
    // The stops typed for it: each counts, in its code and in its end, its finalizers' there too, whatever its code
    // rescued.
    int stops_ = 0;
    std::string value_, error_class_, error_message_;
    Ticks started_, ended_ = 0;
    Pid pid_ = 0;
};
