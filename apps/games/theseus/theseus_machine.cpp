/*
 * Moves a mouse through a maze step by step, steering by one stored exit per cell.
 * autopilot_step() chooses an exit from that memory, apply() tries it and updates the memory, and
 * enter() does the counting and notices the goal. The run loops repeat such steps until the goal
 * or the limit is reached.
 */
#include "apps/games/theseus/theseus_machine.h"

using TheseusRules::DIRECTIONS;

TheseusMachine::TheseusMachine(const TheseusMaze& maze, TheseusCell start, TheseusCell goal, Turn turn)
    : maze_(maze), goal_(goal), turn_(turn), run_{.position = start} {
    // memory_ has no initializer, so it must be filled before a step reads it.
    reset_memory(Direction::EAST);
}

void TheseusMachine::set_goal(TheseusCell goal) {
    goal_ = goal;
    // The run goes on even if the mouse already stands on the new goal, because only enter()
    // compares the two.
    run_.status = Status::RUNNING;
}

TheseusStepResult TheseusMachine::apply(Direction direction) {
    const TheseusCell from = run_.position;
    if (solved())
        return step_result(Outcome::REFUSED, from, direction);

    run_.heading = direction;
    if (!is_open(direction)) {
        // Storing the next side makes the following try a different one. Clearing just_entered
        // keeps choose_exit() from turning once more and skipping a side.
        set_memory(from, turn(direction, turn_));
        run_.just_entered = false;
        return step_result(Outcome::BUMPED, from, direction);
    }
    set_memory(from, direction);
    // The border is always walled, so an open side has a neighbor to dereference.
    enter(*from.neighbor(direction));
    return step_result(Outcome::MOVED, from, direction);
}

void TheseusMachine::enter(TheseusCell cell) {
    run_.position = cell;
    // This relies on apply() having set the heading first.
    run_.locked_entry = opposite(run_.heading);
    run_.just_entered = true;
    ++run_.moves;
    if (run_.mode == Mode::GOAL)
        ++run_.goal_moves;
    if (cell == goal_)
        run_.status = Status::SOLVED;
}

std::optional<TheseusStepResult> TheseusMachine::autopilot_step() {
    if (solved())
        return std::nullopt;
    // The 25th goal move is still made; the step after it times out and leaves the mouse in place.
    return run_.goal_moves > GOAL_TIMEOUT ? time_out() : apply(choose_exit());
}

// To come back to a cell while exploring shows that its stored exit led nowhere, so the next one has its turn.
TheseusMachine::Direction TheseusMachine::choose_exit() {
    Direction exit = memory_at(run_.position);
    if (run_.mode == Mode::EXPLORE && run_.just_entered)
        exit = turn(exit, turn_);
    // With EAST stored, a clockwise explorer that just came in tries SOUTH, or WEST if SOUTH is
    // where it came from. The lock is dropped after one pass, so that a dead end can be left
    // again.
    if (exit == run_.locked_entry) {
        exit = turn(exit, turn_);
        run_.locked_entry.reset();
    }
    return exit;
}

TheseusStepResult TheseusMachine::time_out() {
    run_.mode = Mode::EXPLORE;
    run_.goal_moves = 0;
    run_.just_entered = false;
    return step_result(Outcome::TIMED_OUT, run_.position, run_.heading);
}

TheseusStepResult TheseusMachine::step_result(Outcome outcome, TheseusCell from, Direction direction) const {
    // Position, mode and status are read from run_ here, so callers must change it before asking
    // for the result.
    return {outcome, from, run_.position, direction, run_.mode, run_.status};
}

std::optional<TheseusRunSummary> TheseusMachine::run_to_goal(int max_steps,
                                                             const std::function<TheseusStepResult()>& step) {
    TheseusRunSummary summary;
    // The check for solved() comes before each step, which is why the autopilot's result can be
    // dereferenced. Reaching the goal on the last allowed step still counts.
    while (!solved() && summary.steps < max_steps)
        summary.record(step());
    return solved() ? std::optional(summary) : std::nullopt;
}

std::optional<TheseusRunSummary> TheseusMachine::run_autopilot_summary(int max_steps) {
    return run_to_goal(max_steps, [this] { return *autopilot_step(); });
}

std::optional<int64_t> TheseusMachine::run_autopilot(int max_steps) {
    const auto summary = run_autopilot_summary(max_steps);
    return summary ? std::optional(summary->steps) : std::nullopt;
}

std::optional<TheseusRunSummary> TheseusMachine::run_policy(int max_steps, const Policy& policy) {
    return run_to_goal(max_steps, [&] { return apply(policy(*this)); });
}

TheseusMachine::DirectionMask TheseusMachine::action_mask() const {
    DirectionMask mask;
    // Walled directions stay at 1, since a bump is a valid step that changes the memory.
    mask.fill(solved() ? 0.0 : 1.0);
    return mask;
}

TheseusMachine::DirectionMask TheseusMachine::open_mask() const {
    DirectionMask mask;
    for (const Direction side : DIRECTIONS)
        mask[ordinal(side)] = !solved() && is_open(side) ? 1.0 : 0.0;
    return mask;
}
