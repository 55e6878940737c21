#include "lib/sched/scheduler.h"

#include <algorithm>
#include <set>
#include <tuple>
#include <utility>

#include "lib/base/numbers.h"
#include "lib/base/scope_exit.h"
#include "lib/platform/precise_time.h"
#include "lib/platform/serial.h"
#include "lib/ruby/tessarine.h"

namespace {

// A task that has printed this much in one step lets its window catch up.
constexpr size_t PRINTED_PER_SLICE = 32 * KIB;

void log_failure(const Task& task, const std::optional<Error>& failure) {
    if (failure)
        Serial::log_about(Scheduler::lines_about(task.program()), "task {}: {}", task.name(), failure->describe());
}

// The user closed the window that the task's program runs in, and the Interrupt of that hang-up ended it: the task has
// not failed, and the log says nothing of it, as it keeps nothing that the program prints from then on.
bool ended_by_hang_up(const Task& task, const Error& failure) {
    return task.hung_up() && Tessarine::is_interrupt(failure) && failure.message() == Tessarine::HUNG_UP;
}

} // namespace

Scheduler::Scheduler()
    : previous_host_(Tessarine::Scheduling::set_host(this)),
      previous_calls_(Tessarine::Scheduling::set_running_calls(&watch_between_steps_.system_calls())),
      previous_running_(std::exchange(running_, this)) {}

Scheduler::~Scheduler() {
    for (const auto& task : tasks_)
        task->killed_ = true;
    drop_ended_tasks();
    Tessarine::Scheduling::set_host(previous_host_);
    Tessarine::Scheduling::set_running_calls(previous_calls_);
    running_ = previous_running_;
}

Pid Scheduler::spawn(std::string name, std::function<void()> body, Task::Kind kind) {
    return add(std::move(name), std::make_unique<Fiber>(std::move(body)), kind, {},
               Tessarine::Scheduling::system_program());
}

Pid Scheduler::run_interpreted(std::string name, std::function<void()> body, std::weak_ptr<OutputSink> sink,
                               Tessarine::ProgramOwner::Held program) {
    return add(std::move(name), std::make_unique<Fiber>(std::move(body)), Task::Kind::INTERPRETED, std::move(sink),
               std::move(program));
}

Pid Scheduler::adopt(std::string name, Tessarine::Value fiber) {
    auto adopted = std::make_unique<Fiber>(std::move(fiber));
    if (const auto why = Tessarine::Scheduling::refusal_to_adopt(adopted->raw()))
        throw Error("FiberError", std::string(*why));
    return add(std::move(name), std::move(adopted), Task::Kind::INTERPRETED, sink_now(), running_program());
}

Tessarine::ProgramOwner::Held Scheduler::running_program() const {
    if (const Tessarine::ProgramOwner::Held* app = (current_ ? current_->watch_ : watch_between_steps_).live_program())
        return *app;
    return current_ ? current_->program() : between_steps_;
}

bool Scheduler::sees_whole(const Task& task) const {
    const auto asker = running_program();
    return !asker || asker->system() || task.program() == asker;
}

bool Scheduler::may_write_to(const OutputSink* sink) const {
    const auto asker = running_program();
    return !asker || asker->system() || std::ranges::any_of(tasks_, [&](const auto& task) {
        return task->program() == asker && sink && task->sink().lock().get() == sink;
    });
}

// A task killed in this round waits in ending_ to unwind, with its frames still on its fiber.
Tessarine::FiberOwner Scheduler::owner_of(Tessarine::Raw fiber) const {
    using enum Tessarine::FiberOwner;
    if (current_ && current_->fiber_ && current_->fiber_->raw() == fiber)
        return RUNNING_TASK;
    const auto owns = [&](const auto& task) {
        return (task->fiber_ && task->fiber_->raw() == fiber) || task->watch_.system_calls().holds(fiber);
    };
    if (watch_between_steps_.system_calls().holds(fiber) || std::ranges::any_of(tasks_, owns) ||
        std::ranges::any_of(ending_, owns))
        return TASK;
    return NONE;
}

Tessarine::Relayed Scheduler::relayed(Tessarine::Raw fiber) const {
    for (const auto& task : tasks_) {
        const auto& relaying = task->watch_.system_calls().relaying;
        if (const auto found = std::ranges::find(relaying, fiber); found != relaying.end())
            return found == relaying.begin() ? Tessarine::Relayed::PAUSED : Tessarine::Relayed::RESUMING;
    }
    return Tessarine::Relayed::NONE;
}

Pid Scheduler::add(std::string name, std::unique_ptr<Fiber> fiber, Task::Kind kind, std::weak_ptr<OutputSink> sink,
                   Tessarine::ProgramOwner::Held program) {
    if (program && !program->system() && !Console::is_none(sink)) {
        std::erase_if(outputs_, [](const auto& noted) { return noted.first.expired(); });
        std::erase_if(share_outputs_, [](const auto& noted) { return noted.first.expired(); });
        outputs_.try_emplace(program, sink);
        share_outputs_.try_emplace(program->share(), sink);
    }
    tasks_.push_back(std::make_shared<Task>(next_pid_, std::move(name), std::move(fiber), kind, std::move(sink),
                                            std::move(program)));
    // Its program's other tasks that spin have their turns before its first.
    tasks_.back()->turn_ = ++turns_;
    return next_pid_++;
}

// A task holds the very code noted, and not the code of the program's finalizers beside it or the code of a later run.
std::vector<Pid> Scheduler::tasks_of(const Tessarine::ProgramOwner::Noted& code) const {
    std::vector<Pid> pids;
    if (code.expired())
        return pids;
    for (const auto& task : tasks_)
        if (const auto& held = task->program(); !held.owner_before(code) && !code.owner_before(held))
            pids.push_back(task->pid());
    return pids;
}

std::shared_ptr<Task> Scheduler::find(Pid pid) const {
    const auto found = std::ranges::lower_bound(tasks_, pid, {}, &Task::pid);
    return found != tasks_.end() && (*found)->pid() == pid ? *found : nullptr;
}

void Scheduler::stop(Pid pid, std::string_view why) {
    if (const auto task = find(pid); task && task->interpreted())
        ask_to_stop(*task, why);
}

void Scheduler::hang_up(Pid pid) {
    if (const auto task = find(pid); task && task->interpreted()) {
        task->watch_.system_calls().stops.hang_up();
        task->alarm_due_ |= task.get() != current_;
    }
}

// A task that is asked from outside has the alarm due as its next step begins, so that code that spins takes the stop
// at once, rather than after a tick of its slice: a program's hundreds of tasks are stopped in a few of its slices.
void Scheduler::ask_to_stop(Task& task, std::string_view why) {
    task.watch_.system_calls().stops.ask(why);
    task.alarm_due_ |= &task != current_;
}

void Scheduler::ask_to_stop_in_end(Task& task, int counted) {
    task.watch_.system_calls().stops.go_on_with_end(counted);
    ask_to_stop(task);
}

bool Scheduler::kill(Pid pid) {
    return kill_each({pid}) > 0;
}

size_t Scheduler::kill_each(std::vector<Pid> pids) {
    std::ranges::sort(pids);
    std::vector<std::shared_ptr<Task>> killed;
    std::erase_if(tasks_, [&](const std::shared_ptr<Task>& task) {
        if (task->is_system() || !std::ranges::binary_search(pids, task->pid()))
            return false;
        killed.push_back(task);
        return true;
    });
    // A program whose last task is killed from outside ends as a killed process does, with none of its exit handlers
    // run, the finalizers of its end among them.
    std::set<Tessarine::ProgramOwner::Held, std::owner_less<>> bereft;
    for (const auto& task : killed) {
        ending_.push_back(task);
        task->killed_ = true;
        // A fiber that never ran as the task's has none of its frames: it may be anybody's.
        if (task->interpreted() && task->fiber_ && task->runs() > 0)
            task->watch_.system_calls().give_up_for_killed_task(task->fiber_->raw());
        if (task->interpreted() && task->runs() > 0)
            memory_.expect_garbage();
        if (!finalizers_.killed(task->pid()) && task->interpreted() && task.get() != current_ && task->program())
            bereft.insert(task->program());
    }
    for (auto task = tasks_.begin(); task != tasks_.end() && !bereft.empty(); ++task)
        bereft.erase((*task)->program());
    for (const auto& program : bereft)
        program->note_killed();
    return killed.size();
}

// Also inside a bracket: the system's code further down the stack is the task's own, and unless it holds the
// processor it leaves what it shares with the desktop whole between two calls into Ruby.
bool Scheduler::in_interpreted_task() const {
    return current_ && current_->interpreted() && !current_->watch_.held() &&
           Tessarine::Scheduling::in_place_of_task_fiber() && !Tessarine::Scheduling::switching_fibers();
}

// A fiber that the task's code resumed, however deep, gives the processor on through its resumers, up to the task's
// own fiber (see relay_pause()), unless it holds the processor.
bool Scheduler::relays_from_resumed() {
    return current_ && current_->interpreted() && !current_->watch_.held() && Tessarine::Scheduling::relay_pause();
}

// A pause carries the stops on as an alarm does, since code that sleeps may never meet an alarm: inside a bound call
// the abort and the giving up go on from its return. That holds in a native task's call too, such as a live app's
// draw, where the Ctrl+C read ahead count as they do at an alarm.
// A fiber that the task's code resumed pauses through its resumers, so that a program that sleeps in one of its fibers
// holds up no other.
void Scheduler::pause() {
    if (in_interpreted_task())
        Fiber::yield();
    else if (!relays_from_resumed())
        HW::hw_hlt();
    after_pause();
}

// A slice is as many ticks as there are alarms in one, which native work never meets.
void Scheduler::take_turn() {
    if (!current_ || HW::hw_ticks() - current_->step_began_ < ALARMS_PER_SLICE)
        return;
    if (in_interpreted_task()) {
        current_->preempted_ = true;
        return pause();
    }
    current_->step_began_ = HW::hw_ticks();
    after_pause();
}

void Scheduler::after_pause() {
    const bool stop = stop_requested();
    if (current_ && Tessarine::Scheduling::running_calls().depth > 0)
        Tessarine::Scheduling::stop_from_call(verdict(stop));
    if (stop)
        throw Tessarine::Stopped();
}

bool Scheduler::stop_requested() {
    if (take_stop())
        return true;
    if (!desktop_ || !watch().stoppable_now())
        return false;
    if (watch().take_notice())
        desktop_->announce(BUSY_NOTICE);
    if (!desktop_->interrupt_key())
        return false;
    watch().system_calls().stops.count_read_ahead();
    // Over a task's code, the key stops the task. The desktop has nothing to stop but the call that holds it up.
    if (!current_ || !current_->interpreted())
        return true;
    ask_to_stop(*current_);
    return take_stop();
}

// Answers whether to raise the stop that the running task is asked for. It is raised wherever its code is, since that
// may be what holds it up; but only the task's own code takes it, as a live app's guarded call swallows it. Code aside
// has it once: while it waits for the task's own code the task is preempted as ever, and Ctrl+C is read ahead.
bool Scheduler::take_stop() {
    return current_ && current_->watch_.system_calls().stops.take(current_->watch_.in_own_code());
}

// So a stop that code further in swallowed is raised out of the call that the task's own code made, at once, and
// counts as at an alarm: the second leaves the code past its rescue clauses, and the third ends the task.
bool Scheduler::back_from_system(bool interrupted) {
    if (!current_ || !current_->watch_.in_own_code() ||
        !current_->watch_.system_calls().stops.back_in_own_code(interrupted))
        return false;
    Tessarine::Scheduling::stop_from_call(verdict(true));
    return true;
}

// Held code or not, on whichever fiber: the task is given up from there as at a third stop, and the other tasks of its
// program with it, its code's, those it adopted and those of its finalizers, as _exit ends every thread of a process,
// which runs none of its exit handlers: the finalizers of its end are forgotten, as a killed program's are. A live
// app's call has no end of its program to skip, and raises as `exit` does.
bool Scheduler::end_task_at_once() {
    if (!current_ || !current_->interpreted() || current_->watch_.live_program())
        return false;
    if (const auto& program = current_->program()) {
        program->note_killed();
        std::vector<Pid> others;
        for (const auto& task : tasks_)
            if (task.get() != current_ && task->program().get() == program.get())
                others.push_back(task->pid());
        kill_each(std::move(others));
    }
    return kill(current_->pid());
}

// What the stops asked for so far make of the running code. An interpreted task that they end is killed, and what its
// Ruby had yet to run is left unrun; native code that runs Ruby, inside a hold or in a task of the system's, goes on
// from the failure of its call.
Scheduler::Verdict Scheduler::verdict(bool stop) {
    const bool interpreted = current_ && current_->interpreted();
    const Verdict verdict = watch().system_calls().stops.verdict(stop, interpreted, watch().stoppable_now());
    if (verdict == Verdict::GIVE_UP_TASK)
        kill(current_->pid());
    return verdict;
}

// Ruby answers the alarms that wait wherever a fiber is switched to, and so also on the fiber that steps the task, as
// the task's fiber gives the processor back to it: whatever were raised there would come out of the step rather than in
// the task's code, and end the task, so the alarm waits for the task's code.
Scheduler::Verdict Scheduler::alarm() {
    if (Tessarine::Scheduling::current_fiber() == stepping_)
        return Verdict::CONTINUE;
    if (const Verdict stopping = verdict(stop_requested()); stopping != Verdict::CONTINUE)
        return stopping;
    if (memory_.exhausted(current_ && current_->interpreted() &&
                          std::exchange(current_->watch_.system_calls().memory_drawn, false)))
        return Verdict::OUT_OF_MEMORY;
    preempt();
    return Verdict::CONTINUE;
}

// The alarms count in the slice of the task's program, whichever of its tasks met them.
void Scheduler::preempt() {
    if (!current_ || !current_->interpreted())
        return;
    ++current_->alarms_;
    if (++slice_alarms_ >= ALARMS_PER_SLICE)
        yield_slice();
}

// A stop typed while the window caught up counts there as at an alarm: the second leaves the code past its rescue
// clauses, and the third ends the task.
void Scheduler::printed(size_t bytes) {
    if (!current_ || (current_->printed_ += bytes) < PRINTED_PER_SLICE)
        return;
    yield_slice();
    const bool stop = take_stop();
    if (Tessarine::Scheduling::running_calls().depth > 0)
        Tessarine::Scheduling::stop_from_call(verdict(stop));
    if (stop)
        throw Tessarine::Stopped();
}

// What the task left queued is held on its stack, set aside until it goes on, and goes with it if it is killed
// meanwhile. A fiber that the task's code resumed is preempted through its resumers as it pauses, so that a program
// that spins in one of its fibers holds up no other; where it cannot be yet, as it is handed the processor back by one
// that it resumed, the next alarm preempts it.
void Scheduler::yield_slice() {
    const bool own = in_interpreted_task();
    if (!own && (!current_ || !current_->interpreted() || current_->watch_.held()))
        return;
    const bool busy = std::exchange(preempted_, true);
    current_->preempted_ = true;
    const Tessarine::Raw queued = Tessarine::set_aside_queued_interrupts();
    if (own)
        Fiber::yield();
    else if (!relays_from_resumed())
        preempted_ = busy;
    Tessarine::put_back_queued_interrupts(queued);
}

// It walks a copy, so a step may add tasks, which first run in the next round, and kill any.
bool Scheduler::run_round() {
    preempted_ = false;
    ++rounds_;
    round_ = tasks_;
    for (const auto& task : round_) {
        if (task->killed_ || task->sliced_in_ == rounds_)
            continue;
        if (const Tessarine::ProgramOwner::Held program = task->program();
            task->interpreted() && program && !program->system()) {
            run_slice(program);
        } else {
            slice_alarms_ = 0;
            step(*task);
        }
    }
    round_.clear();
    drop_ended_tasks();
    finalizers_.start();
    start_undos();
    Tessarine::Scheduling::take_back_ended_programs_places();
    memory_.reclaim();
    return preempted_;
}

// One that there is no memory to note stays put back only as far as its code went. Where the finalizers of its end
// are to run, their task puts it back after them.
void Scheduler::undo_due(Tessarine::ProgramOwner::Kept program) noexcept {
    if (finalizers_.undoing(program))
        return;
    try {
        undos_due_.push_back(std::move(program));
    } catch (const std::bad_alloc&) {
        Serial::log("scheduler: no memory to put back what an ended program defined");
    }
}

// The task runs as the program's code again, so that the time it takes is the program's; one that there is no memory
// for is made in a later round. A task killed meanwhile leaves the rest to another.
void Scheduler::start_undos() {
    while (!undos_due_.empty()) {
        const Tessarine::ProgramOwner::Kept& program = undos_due_.back();
        try {
            run_interpreted(
                "undo", [program] { program->definitions().undo(); }, {}, program->code());
        } catch (const std::bad_alloc&) {
            return;
        }
        undos_due_.pop_back();
    }
}

void Scheduler::run() {
    for (;;) {
        bool busy = false;
        if (const auto failure = attempt([&] { busy = run_round(); }))
            Serial::log("scheduler: {}", failure->describe());
        if (busy)
            continue;
        const int64_t before = PreciseTime::micros();
        HW::hw_hlt();
        halted_micros_ += PreciseTime::micros() - before;
    }
}

// A task of the program that a step adds waits for the next round, as any task does. One that is not reached is left
// wanting the processor, which is not halted before the next round.
void Scheduler::run_slice(const Tessarine::ProgramOwner::Held& program) {
    slice_.clear();
    for (const auto& task : round_)
        if (task->interpreted() && task->program() == program) {
            task->sliced_in_ = rounds_;
            slice_.push_back(task);
        }
    std::ranges::sort(slice_, {},
                      [](const auto& task) { return std::tuple(task->preempted_, task->turn_, task->pid()); });
    // A step that the scheduler ended spent it, and so did the alarms of one that met them where it could not be
    // preempted, and the ticks of steps that met none: those of tasks that a stop ends at once, say, with the system's
    // work on their behalf between them.
    slice_alarms_ = 0;
    bool over = false;
    const Ticks began = HW::hw_ticks();
    for (const auto& task : slice_) {
        if (task->killed_)
            continue;
        if (over || slice_alarms_ >= ALARMS_PER_SLICE || HW::hw_ticks() - began >= ALARMS_PER_SLICE) {
            preempted_ = true;
            break;
        }
        task->turn_ = ++turns_;
        step(*task);
        over = task->preempted_;
    }
    slice_.clear();
}

void Scheduler::step(Task& task) {
    current_ = &task;
    const ScopeExit stepped(
        [this, before = std::exchange(stepping_, Tessarine::Scheduling::current_fiber())] { stepping_ = before; });
    const auto failure = attempt([&] { task.step(); });
    current_ = nullptr;
    if (task.interpreted())
        log_failure(task, attempt([&] { deliver_output(task); }));
    if (!failure || !ended_by_hang_up(task, *failure))
        log_failure(task, failure);
    task.killed_ |= failure.has_value();
}

std::optional<std::weak_ptr<OutputSink>> Scheduler::output_of(const Tessarine::ProgramOwner::Held& program,
                                                              const std::weak_ptr<OutputSink>& sink) const {
    if (!Console::is_none(sink))
        return sink;
    if (!program || program->system())
        return std::nullopt;
    if (const auto noted = outputs_.find(program); noted != outputs_.end())
        return noted->second;
    if (const auto noted = share_outputs_.find(program->share()); noted != share_outputs_.end())
        return noted->second;
    return std::weak_ptr<OutputSink>();
}

// A task's own, where it runs its own program's code; the console's, for the system's code between steps, which the
// desktop runs for a Terminal's command, say; otherwise none, which its program's stands for.
std::weak_ptr<OutputSink> Scheduler::sink_now() const {
    const auto program = running_program();
    if (current_ && program == current_->program())
        return current_->sink();
    if (!current_ && (!program || program->system()))
        return Console::sink();
    return {};
}

void Scheduler::deliver_output(const Task& task) {
    if (const auto sink = output_of(task.program(), task.sink()); sink && desktop_)
        desktop_->drain_stdout(*sink, whose_lines(task.program()));
}

void Scheduler::deliver_output() {
    if (!desktop_)
        return;
    const auto program = running_program();
    if (const auto sink = output_of(program, current_ && program == current_->program() ? current_->sink()
                                                                                        : std::weak_ptr<OutputSink>()))
        desktop_->drain_stdout(*sink, whose_lines(program));
    else
        desktop_->drain_stdout();
}

void Scheduler::drop_ended_tasks() {
    for (const auto& task : tasks_)
        if (!task->alive())
            ending_.push_back(task);
    std::erase_if(tasks_, [](const auto& task) { return !task->alive(); });

    // The destructors that run here may kill further tasks.
    while (!ending_.empty()) {
        const auto task = std::move(ending_.back());
        ending_.pop_back();
        log_failure(*task, attempt([&] { task->end(); }));
    }
}
