#pragma once

namespace Gfx {

// Called between units of long drawing work that a program asks for (the characters of a long text, the rows of a
// wrap): there its task may be paused, and stopped. The desktop's own drawing passes none, and goes on at one stretch.
using Pace = void (*)();

// How many characters go between two calls.
constexpr int CHARACTERS_PER_PACE = 4096;

// Counts a unit of work, and calls the pace after each stretch of them.
class Pacer {
public:
    explicit Pacer(Pace pace, int per = CHARACTERS_PER_PACE) : pace_(pace), per_(per) {}

    void count() {
        if (pace_ && ++done_ == per_) {
            done_ = 0;
            pace_();
        }
    }

private:
    Pace pace_;
    int per_, done_ = 0;
};

} // namespace Gfx
