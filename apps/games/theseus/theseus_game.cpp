/*
 * Drives the maze machine by clock ticks or single steps and turns each result into counts, trail,
 * motion and a message. Automatic and manual steps both pass through advance_autopilot and
 * record_result, so they end a run in the same way. Edits halt the run first, and changes of maze
 * or search go through install_maze, which rebuilds the machine and resets everything. Since that
 * reset writes its own message, callers set theirs afterwards.
 */
#include "apps/games/theseus/theseus_game.h"

#include "lib/platform/port.h"

using namespace TheseusRules;

namespace {

constexpr std::string_view RETRACING = "Retracing the learned route...";
constexpr std::string_view TIMED_OUT = "Goal run timed out after 25 entries; back to exploring.";

} // namespace

std::optional<Ticks> TheseusGame::pulse_age() const {
    // The age means something only while the machine is solved, as solved_tick is 0 before that.
    // An age of 119 still pulses, 120 no longer does.
    const Ticks age = Port::ticks() - progress_.solved_tick;
    return solved() && age < SOLVE_PULSE_TICKS ? std::optional(age) : std::nullopt;
}

std::string TheseusGame::status_text() const {
    if (!message_.empty())
        return message_;
    if (solved())
        return solved_text();
    // Reached during a retrace once its first step has cleared the opening message.
    if (retracing())
        return std::string(RETRACING);
    return std::string(running_ ? options_.behavior().running_text : "Edit the maze, then press Step or Run.");
}

std::string TheseusGame::solved_text() const {
    return fmt::format("Solved in {} steps! Press Trace to retrace.", counts().steps);
}

TheseusGame::Tone TheseusGame::status_tone() const {
    if (solved())
        return Tone::SUCCESS;
    if (message_ == TIMED_OUT)
        return Tone::WARNING;
    return message_.empty() && !running_ && !retracing() ? Tone::IDLE : Tone::PLAIN;
}

bool TheseusGame::tick() {
    const Ticks now = Port::ticks();
    // Taken before a finished motion is cancelled, so the tick that ends a move still asks for a
    // redraw and the mouse is shown at its goal cell.
    const bool animating = motion_.active() || pulse_age();
    if (motion_.done(now))
        motion_.cancel();
    if (!running_ || now - last_tick_ < STEP_TICKS)
        return animating;
    // Set to now rather than moved on by STEP_TICKS, so a late call takes one step and does not
    // catch up: 30 ticks late or 12, the next step is 12 ticks away.
    last_tick_ = now;
    advance_autopilot();
    return true;
}

void TheseusGame::suspend() {
    motion_.pause(Port::ticks());
}

void TheseusGame::resume() {
    // The step clock restarts too, or the time spent suspended would count and a step would fall
    // due at once.
    last_tick_ = Port::ticks();
    motion_.resume(last_tick_);
}

void TheseusGame::advance_autopilot() {
    if (const auto result = policy_step(options_.behavior().strategy, machine_, rng_)) {
        message_.clear();
        record_result(*result);
        return;
    }
    // No result means that the policy took no step. The run ends, and a message already there is
    // kept.
    running_ = false;
    if (message_.empty())
        message_ = fmt::format("Solved in {} steps.", counts().steps);
}

void TheseusGame::record_result(const TheseusStepResult& result) {
    // Counted first, so the messages below include this step.
    progress_.counts.record(result);
    if (result.moved()) {
        progress_.trail.add({result.from, result.to});
        motion_.start(result.from, result.to, Port::ticks());
    }

    if (result.reached_goal()) {
        progress_.solved_tick = Port::ticks();
        // Must come before retracing is cleared below, since the wording depends on it.
        message_ = retracing() ? fmt::format("Retraced the learned route in {} steps!", counts().steps) : solved_text();
    } else if (result.timed_out()) {
        message_ = TIMED_OUT;
    } else {
        return;
    }
    running_ = false;
    progress_.retracing = false;
}

// Progress is left alone, so a retrace interrupted by a single step is still a retrace.
void TheseusGame::halt() {
    running_ = false;
    motion_.cancel();
}

void TheseusGame::explore_from_start() {
    halt();
    machine_.start_explore(start_cell_);
    progress_ = {};
}

void TheseusGame::step_once() {
    halt();
    advance_autopilot();
}

void TheseusGame::toggle_run() {
    if (!running_) {
        motion_.cancel();
        message_.clear();
    }
    set_running(!running_);
}

void TheseusGame::set_running(bool running) {
    running_ = running;
    // The first step comes STEP_TICKS after the switch, not immediately.
    last_tick_ = Port::ticks();
}

void TheseusGame::start_retrace() {
    motion_.cancel();
    machine_.start_goal_run(start_cell_);
    // Replaces the counts and trail of the earlier run, so the retrace is counted from zero.
    progress_ = {.retracing = true};
    message_ = RETRACING;
    set_running(true);
}

void TheseusGame::reset_all() {
    explore_from_start();
    machine_.reset_memory(Direction::EAST);
    // Back to the fixed seed, so random choices after a reset start from the same sequence.
    rng_ = TheseusRng(TheseusOptions::RANDOM_SEED);
    message_ = "Reset: memory cleared. Press Step or Run.";
}

void TheseusGame::set_edit_mode(EditMode mode) {
    edit_mode_ = mode;
    // Start and goal modes put the cursor on the cell they edit; wall mode leaves it where it was.
    if (mode != EditMode::WALL)
        cursor_ = mode == EditMode::START ? start_cell_ : machine_.goal();
    motion_.cancel();
    message_.clear();
}

void TheseusGame::set_start_cell(TheseusCell cell) {
    start_cell_ = cursor_ = cell;
    explore_from_start();
    message_ = fmt::format("Start set to {}.", cell.to_s());
}

void TheseusGame::set_goal_cell(TheseusCell cell) {
    halt();
    // Asked before the goal changes, while the machine still knows the old one. A solved run goes
    // back to the start; an unfinished one keeps its place, counts and trail.
    if (solved())
        explore_from_start();
    machine_.set_goal(cell);
    cursor_ = cell;
    progress_.retracing = false;
    message_ = fmt::format("Goal set to {}.", cell.to_s());
}

void TheseusGame::toggle_wall(TheseusWall wall) {
    halt();
    machine_.maze().toggle_wall(wall);
    message_.clear();
}

void TheseusGame::move_cursor(Direction direction) {
    // At the edge there is no neighbor, and the cursor stays put.
    cursor_ = cursor_.neighbor(direction).value_or(cursor_);
    message_.clear();
}

void TheseusGame::install_maze(const TheseusMaze& maze, TheseusCell start, TheseusCell goal) {
    // The maze may belong to the machine being replaced, as in cycle_behavior. The new machine is
    // complete before the assignment, and maze is not read after it.
    machine_ = TheseusMachine(maze, start, goal, options_.behavior().turn);
    start_cell_ = cursor_ = start;
    reset_all();
}

void TheseusGame::randomize_maze() {
    const uint32_t seed = options_.choose_random_layout();
    const TheseusGeneratedMaze made = generate(options_.difficulty(), seed);
    install_maze(made.maze, made.start_cell, made.goal_cell);
    // Must follow install_maze, whose reset puts the fixed seed back.
    rng_ = TheseusRng(seed);
    message_ = fmt::format("Random maze: {} (path {})", options_.difficulty().label, made.path_length);
}

void TheseusGame::cycle_layout(int step) {
    options_.cycle_layout(step);
    install_maze(options_.layout().maze(), CELLS.front(), CELLS.back());
    message_ = fmt::format("Layout: {}", options_.layout().label);
}

// Changes only the option; the present maze and run go on until a new maze is made.
void TheseusGame::cycle_difficulty(int step) {
    options_.cycle_difficulty(step);
    message_ = fmt::format("Random difficulty: {}. Press Randomize for a new maze.", options_.difficulty().label);
}

void TheseusGame::cycle_behavior(int step) {
    options_.cycle_behavior(step);
    // Same maze, start and goal, but a new machine, because the turn is given to it at
    // construction. What it had learned is dropped.
    install_maze(machine_.maze(), start_cell_, machine_.goal());
    message_ = fmt::format("Search: {}", options_.behavior().label);
}
