#pragma once

// The part of a command that outlasts its line. The shell steps it once a frame and drops it when it is done.
class TerminalJob {
public:
    // The shell has one job of each kind at most, and Ctrl+C goes to the first in this order. Lines entered while a
    // program runs wait for its end; the other kinds leave the prompt free.
    enum class Kind { PROGRAM, NETWORK, CAPTURE };
    enum class Progress { RUNNING, DONE };

    virtual ~TerminalJob() = default;

    // Prints what is new.
    virtual Progress step() = 0;
    // Ctrl+C, or another job of its kind is starting.
    virtual Progress interrupt() = 0;
    // The window closes: the job is dropped after this.
    virtual void abandon() { interrupt(); }
};
