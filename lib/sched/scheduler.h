#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/platform/serial.h"
#include "lib/ruby/scheduling.h"
#include "lib/sched/finalizer_tasks.h"
#include "lib/sched/memory_watch.h"
#include "lib/sched/task.h"

// Steps each task once a round, or each program's, and halts the processor between rounds unless a task still wants it.
// Native tasks give the processor back by themselves; Ruby code is preempted and stopped at the timer's alarms.
// A program has one slice of a round, however many interpreted tasks it runs, at the place of the first of them (the
// system's interpreted tasks have one each): its tasks take their steps in it one after another, until one is
// preempted, which ends it, or its ticks are over. Those that gave the processor back by themselves last time go first
// (a sleep or a wait that may be over, a yield), then those that were preempted, the one whose turn is the oldest
// first; so its spinning tasks share its slice in turn, and one that sleeps beside them runs once its time is over, in
// its program's next slice.
class Scheduler final : private Tessarine::Host {
public:
    static constexpr int ALARMS_PER_SLICE = 2;
    // How long a finalizer may run before it is stopped as Ctrl+C stops a program; after as long again it is stopped
    // again, and after a third time its task is ended as three stops end a program's.
    static constexpr Ticks FINALIZER_TICKS = 1000;
    // What each of those stops says, and what the end of the task.
    static constexpr std::string_view FINALIZER_STOPS[] = {"stopped after 10 s", "stopped after 20 s"},
                                      FINALIZER_ENDED =
                                          "ended after 30 s, with the finalizers of its program that waited";
    static constexpr std::string_view BUSY_NOTICE = "A program is running. Ctrl+C stops it.";

    // What the scheduler needs of the desktop.
    class Desktop {
    public:
        virtual ~Desktop() = default;

        // Hands what waits in the console to the console's sink.
        virtual void drain_stdout() = 0;
        // Hands it to the sink given instead: to nobody where that has gone or its window has closed, as a terminal
        // that has hung up takes nothing more, and to the log where there is none, as lines of those given.
        virtual void drain_stdout(const std::weak_ptr<OutputSink>& sink, const Serial::Whose& whose) = 0;
        // Reads the keyboard ahead for Ctrl+C, while no frame does.
        virtual bool interrupt_key() = 0;
        // Draws a notice straight onto the screen.
        virtual void announce(std::string_view text) = 0;
    };

    Scheduler();
    Scheduler(const Scheduler&) = delete;
    // Kills every task, so what their bodies refer to must still be there, and forgets the finalizers that are due.
    ~Scheduler() override;

    void set_desktop(Desktop* desktop) { desktop_ = desktop; }

    // The body first runs in the next round and calls Fiber::yield() to let the others have their turn.
    Pid spawn(std::string name, std::function<void()> body, Task::Kind kind = Task::Kind::NATIVE);
    // A task whose body runs Ruby code. If it is killed its stack is dropped without unwinding, so whatever the body
    // owns belongs in its captures and not in its local variables. It runs a program of its own unless it is given
    // one that others run too.
    Pid run_interpreted(std::string name, std::function<void()> body, std::weak_ptr<OutputSink> sink,
                        Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make());
    // Makes a task of a fiber that Ruby code made, unless Tessarine::Scheduling::refusal_to_adopt() has it refused. It
    // prints where its maker does, and runs for its maker's program.
    Pid adopt(std::string name, Tessarine::Value fiber);
    // The program of the code that runs now: the live app's whose call runs, else its task's, or the one of code run
    // between steps.
    Tessarine::ProgramOwner::Held running_program() const override;
    // Whose the lines are that the program logs: its own, in its share's part, or the system's where it runs the
    // system's code.
    static Serial::Whose whose_lines(const Tessarine::ProgramOwner::Held& program) {
        return program && !program->system() ? Serial::Whose::program(program->share()) : Serial::Whose();
    }
    // The lines that the system logs of what the program did count in its share's part, or the system's where it runs
    // the system's code.
    static Serial::Whose lines_about(const Tessarine::ProgramOwner::Held& program) {
        return program && !program->system() ? Serial::Whose::about(program->share()) : Serial::Whose();
    }
    // Whether the code that runs now sees the task whole: the task runs for its program, or it is the system's code.
    bool sees_whole(const Task& task) const;
    // Whether the code that runs now may hand text to the sink: the system's code to any, a program's only to where
    // one of its own tasks prints.
    bool may_write_to(const OutputSink* sink) const;

    bool alive(Pid pid) const { return find(pid) != nullptr; }
    // The tasks that run the program's code noted, the fibers that it adopted among them, but not those of its
    // finalizers, whose end is not the program's.
    std::vector<Pid> tasks_of(const Tessarine::ProgramOwner::Noted& code) const;
    // Whether the program noted, whose code has ended, has finalizers still to run, or a task that runs them.
    bool finalizing(const Tessarine::ProgramOwner::Noted& owner) const { return finalizers_.finalizing(owner); }
    // Ctrl+C for the program noted, once its tasks are gone, which the finalizers of its end have.
    void stop_finalizers(const Tessarine::ProgramOwner::Noted& owner) { finalizers_.stop(owner); }
    // Answers whether the program noted, whose code ends in the running task, has finalizers that its end may run, and
    // if so leaves the undo of what it defined to the task of its finalizers, after the last of them.
    bool leave_undo_to_finalizers(const Tessarine::ProgramOwner::Noted& owner) { return finalizers_.leave_undo(owner); }
    // Whether that undo is left to them still, which the program's end waits for as it waits for them.
    bool undo_left_to_finalizers(const Tessarine::ProgramOwner::Kept& program) const {
        return finalizers_.undoing(program);
    }
    // The task whose step runs now; between steps none, 0.
    Pid running_pid() const { return current_ ? current_->pid() : 0; }
    // Whether the code that runs now is an interpreted task's, on any fiber, held or not.
    bool in_a_programs_task() const { return current_ && current_->interpreted(); }
    // Raises Interrupt in an interpreted task, at its next alarm or pause. Code that the system runs for the task has
    // it once, and the task's own code has it again when the call returns; a second stop meanwhile aborts that code.
    // The Interrupt says what `why` says stopped it.
    void stop(Pid pid, std::string_view why = Tessarine::STOPPED);
    // The window that the interpreted task's program runs in has closed: its code is left past its rescue clauses at
    // its next alarm or pause, its ensure clauses run, and then its end, as a hang-up ends a process.
    void hang_up(Pid pid);
    // What was asked of the running task's code is done with: the code that it runs next has none of it, as the code
    // of a call that the closing of its window ended has had its hang-up.
    void settle_running() {
        if (current_)
            settle_stops(*current_);
    }
    // Takes a task out for good and answers whether it did. A native one unwinds when the round ends.
    bool kill(Pid pid);
    // The same for each of them, in one walk of the tasks however many they are: a program's hundreds of tasks go as
    // fast as one. Answers how many it took out.
    size_t kill_each(std::vector<Pid> pids);
    const std::vector<std::shared_ptr<Task>>& tasks() const { return tasks_; }

    // Whether the code that runs now is an interpreted task's, on its own fiber, and so may wait by yielding.
    bool in_interpreted_task() const override;
    // For code that waits on Ruby's behalf: yields where it may and halts where it may not, then raises
    // Tessarine::Stopped if Ctrl+C has come.
    void pause() override;
    // Whether the running code must stop. Long native work inside enter_interpreter() may ask too.
    bool stop_requested();
    // Asked between units of long native work that a program's call has the system do (the runs of a blur, a stretch
    // of a long text): once the task's slice is over it pauses there as a wait does, and raises Tessarine::Stopped if
    // Ctrl+C has come. Where the task may not yield, as inside a hold, the work goes on, and only Ctrl+C is asked for.
    // What the work shares must be whole at each of these, and what it owns kept where a killed task lets go of it.
    void take_turn();

    // Brackets around Ruby code that holds up its task. They nest, and each task has its own. A live call answers
    // how many are open in the task, itself included.
    void enter_interpreter() override { watch().enter_interpreter(); }
    void leave_interpreter() override { watch().leave_interpreter(); }
    // What was printed before it, and what it printed, go where the code that printed them prints.
    int enter_live_call(Tessarine::ProgramOwner::Held program = {}) {
        deliver_output();
        return watch().enter_live_call(std::move(program));
    }
    void leave_live_call() {
        deliver_output();
        watch().leave_live_call();
    }

    // While one lives, the task that made it keeps the processor through the Ruby code that runs meanwhile: the
    // native code further down shares state with code that the desktop runs, and must not be left half-way.
    class [[nodiscard]] Held {
    public:
        explicit Held(Scheduler& scheduler) : watch_(&scheduler.watch()) { watch_->hold(); }
        // For code below the directory of services: it holds the scheduler that runs, if there is one.
        Held() : watch_(running_ ? &running_->watch() : nullptr) {
            if (watch_)
                watch_->hold();
        }
        Held(const Held&) = delete;
        ~Held() {
            if (watch_)
                watch_->release();
        }

    private:
        HogWatch* watch_;
    };

    // Steps every task once, and answers whether one of them still wants the processor.
    bool run_round();
    [[noreturn]] void run();

    // How long the processor has been halted between rounds, since boot.
    int64_t halted_micros() const { return halted_micros_; }

private:
    friend class FinalizerTasks;

    Verdict alarm() override;
    // What a pause makes of the stops asked for, once the moment has passed.
    void after_pause();
    bool on_task_fiber() const override { return current_ && current_->on_own_fiber(); }
    Tessarine::FiberOwner owner_of(Tessarine::Raw fiber) const override;
    void printed(size_t bytes) override;
    bool back_from_system(bool interrupted) override;
    bool end_task_at_once() override;
    Tessarine::Relayed relayed(Tessarine::Raw fiber) const override;
    void finalizer_due() noexcept override { finalizers_.due(); }
    void undo_due(Tessarine::ProgramOwner::Kept program) noexcept override;
    void start_undos();

    Pid add(std::string name, std::unique_ptr<Fiber> fiber, Task::Kind kind, std::weak_ptr<OutputSink> sink,
            Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make());
    std::shared_ptr<Task> find(Pid pid) const;
    HogWatch& watch() { return current_ ? current_->watch_ : watch_between_steps_; }
    void step(Task& task);
    // Steps the tasks of the program in its slice of the round.
    void run_slice(const Tessarine::ProgramOwner::Held& program);
    // Where the program prints that runs with the sink given: there once one was given, else where the program was
    // given one, or its share. None is for a program that was never given one (an app opened from the start menu,
    // say), and no answer for the system's code, whose output the next frame hands to the console's sink.
    std::optional<std::weak_ptr<OutputSink>> output_of(const Tessarine::ProgramOwner::Held& program,
                                                       const std::weak_ptr<OutputSink>& sink) const;
    // The sink that the code that runs now prints to, for a task that it makes.
    std::weak_ptr<OutputSink> sink_now() const;
    void deliver_output(const Task& task);
    // What waits in the console goes where the code that runs now prints.
    void deliver_output();
    void ask_to_stop(Task& task, std::string_view why = Tessarine::STOPPED);
    // The same for a task where a program's end goes on, after so many stops that counted in it.
    void ask_to_stop_in_end(Task& task, int counted);
    // What the stops asked of the task is done with.
    static void settle_stops(Task& task) { task.watch_.system_calls().stops.settle(); }
    bool take_stop();
    Verdict verdict(bool stop);
    void preempt();
    void yield_slice();
    bool relays_from_resumed();
    void drop_ended_tasks();

    std::vector<std::shared_ptr<Task>> tasks_;
    // Where each program prints, and each share's programs, as the first of their tasks that was given a sink was: a
    // task of theirs that was given none prints there too, and a program of the share there unless it has a place.
    std::map<std::weak_ptr<const Tessarine::ProgramOwner>, std::weak_ptr<OutputSink>, std::owner_less<>> outputs_;
    std::map<ProgramMark::ShareNoted, std::weak_ptr<OutputSink>, std::owner_less<>> share_outputs_;
    // The tasks of the current round, and those that wait to be ended after it.
    std::vector<std::shared_ptr<Task>> round_, ending_;
    // The tasks of the slice that runs, in their order, and the alarms that their steps have met.
    std::vector<std::shared_ptr<Task>> slice_;
    int slice_alarms_ = 0;
    int64_t rounds_ = 0, turns_ = 0;
    Pid next_pid_ = 1;
    Task* current_ = nullptr;
    Tessarine::ProgramOwner::Held between_steps_ = Tessarine::Scheduling::system_program();
    // The fiber that steps the current task and resumes its fiber; no fiber is 0.
    Tessarine::Raw stepping_ = 0;
    HogWatch watch_between_steps_;
    bool preempted_ = false;
    FinalizerTasks finalizers_{*this};
    // The programs whose definitions are to be put back, each by a task of its own.
    std::vector<Tessarine::ProgramOwner::Kept> undos_due_;
    MemoryWatch memory_;
    int64_t halted_micros_ = 0;
    Desktop* desktop_ = nullptr;
    Tessarine::Host* previous_host_;
    Tessarine::SystemCalls* previous_calls_;
    Scheduler* previous_running_;

    // The one made last that still lives.
    static inline Scheduler* running_ = nullptr;
};
