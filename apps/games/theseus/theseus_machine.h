#pragma once

#include <array>
#include <functional>
#include <optional>

#include "apps/games/theseus/theseus_maze.h"
#include "apps/games/theseus/theseus_step_result.h"

// The relay mouse in its maze. All it remembers is one exit for each cell: the one by which it last left.
class TheseusMachine {
public:
    using Direction = TheseusRules::Direction;
    using Turn = TheseusRules::Turn;
    using Mode = TheseusRules::Mode;
    using Status = TheseusRules::Status;
    using Policy = std::function<Direction(const TheseusMachine&)>;
    using DirectionMask = std::array<double, TheseusRules::DIRECTIONS.size()>;

    // No route is longer, so a goal run of more moves is going in circles.
    static constexpr int GOAL_TIMEOUT = 24;

    TheseusMachine(const TheseusMaze& maze, TheseusCell start, TheseusCell goal, Turn turn = Turn::CLOCKWISE);

    const TheseusMaze& maze() const { return maze_; }
    TheseusMaze& maze() { return maze_; }
    TheseusCell goal() const { return goal_; }
    TheseusCell position() const { return run_.position; }
    Direction heading() const { return run_.heading; }
    Mode mode() const { return run_.mode; }
    Status status() const { return run_.status; }
    bool solved() const { return run_.status == Status::SOLVED; }
    int64_t run_moves() const { return run_.moves; }
    int64_t goal_moves() const { return run_.goal_moves; }
    bool is_open(Direction side) const { return !maze_.has_wall({run_.position, side}); }

    Direction memory_at(TheseusCell cell) const { return memory_[cell.index()]; }
    void set_memory(TheseusCell cell, Direction exit) { memory_[cell.index()] = exit; }
    void reset_memory(Direction exit) { memory_.fill(exit); }

    // The memory outlives all of these.
    void start_explore(TheseusCell start) { run_ = {.position = start, .mode = Mode::EXPLORE}; }
    void start_goal_run(TheseusCell start) { run_ = {.position = start, .mode = Mode::GOAL}; }
    void place_mouse(TheseusCell cell) { run_ = {.position = cell, .heading = memory_at(cell), .mode = run_.mode}; }
    void set_goal(TheseusCell goal);
    void set_turn_direction(Turn turn) { turn_ = turn; }

    // Tries one step in a direction chosen elsewhere.
    TheseusStepResult apply(Direction direction);
    // One decision of the historical rule; nothing once the maze is solved.
    std::optional<TheseusStepResult> autopilot_step();

    // These run until the goal is reached, and answer nothing if that takes more steps than allowed.
    std::optional<TheseusRunSummary> run_autopilot_summary(int max_steps);
    std::optional<int64_t> run_autopilot(int max_steps);
    std::optional<TheseusRunSummary> run_policy(int max_steps, const Policy& policy);

    // For a policy: 1 for each direction that may be tried, and for each that would be a move.
    DirectionMask action_mask() const;
    DirectionMask open_mask() const;

private:
    using Outcome = TheseusStepResult::Outcome;

    struct Run {
        TheseusCell position;
        Direction heading = Direction::EAST;
        Mode mode = Mode::EXPLORE;
        Status status = Status::RUNNING;
        std::optional<Direction> locked_entry; // The side it came in by, until it has passed over it once.
        bool just_entered = false;
        int64_t moves = 0, goal_moves = 0;
    };

    Direction choose_exit();
    void enter(TheseusCell cell);
    TheseusStepResult time_out();
    TheseusStepResult step_result(Outcome outcome, TheseusCell from, Direction direction) const;
    std::optional<TheseusRunSummary> run_to_goal(int max_steps, const std::function<TheseusStepResult()>& step);

    TheseusMaze maze_;
    std::array<Direction, TheseusRules::N_CELLS> memory_;
    TheseusCell goal_;
    Turn turn_;
    Run run_;
};
