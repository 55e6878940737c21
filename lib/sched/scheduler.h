#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/sched/task.h"

// Steps every task once a round, and halts the processor between rounds unless a task still wants it.
class Scheduler {
public:
    // What the scheduler needs of the desktop.
    class Desktop {
    public:
        virtual ~Desktop() = default;

        // Hands what waits in the console to the console's sink.
        virtual void drain_stdout() = 0;
        // Reads the keyboard ahead for Ctrl+C, while no frame does.
        virtual bool interrupt_key() = 0;
        // Draws a notice straight onto the screen.
        virtual void announce(std::string_view text) = 0;
    };

    Scheduler();
    Scheduler(const Scheduler&) = delete;
    // Kills every task, so what their bodies refer to must still be there.
    ~Scheduler();

    void set_desktop(Desktop* desktop);

    // The body first runs in the next round and calls Fiber::yield() to let the others have their turn.
    Pid spawn(std::string name, std::function<void()> body, Task::Kind kind = Task::Kind::NATIVE);

    bool alive(Pid pid) const;
    // Takes a task out for good and answers whether it did. A native one unwinds, at the latest when the round ends.
    bool kill(Pid pid);
    const std::vector<std::shared_ptr<Task>>& tasks() const;

    // Whether the code that runs now is an interpreted task's, on its own fiber, and so may wait by yielding.
    bool in_interpreted_task() const;

    void run_round();
    [[noreturn]] void run();
};
