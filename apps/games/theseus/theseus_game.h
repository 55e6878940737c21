#pragma once

#include <optional>
#include <string>

#include "apps/games/theseus/theseus_motion.h"
#include "apps/games/theseus/theseus_options.h"
#include "apps/games/theseus/theseus_trail.h"

// A play with the maze machine: running it, editing its maze, changing its options, and what there is to say about it.
class TheseusGame {
public:
    static constexpr Ticks STEP_TICKS = 12, SOLVE_PULSE_TICKS = 120;

    enum class EditMode { WALL, START, GOAL };
    static constexpr int EDIT_MODES = 3;

    enum class Tone { IDLE, PLAIN, WARNING, SUCCESS };

    const TheseusMachine& machine() const { return machine_; }
    const TheseusOptions& options() const { return options_; }
    const TheseusMotion& motion() const { return motion_; }
    const TheseusRunSummary& counts() const { return progress_.counts; }
    const TheseusTrail& trail() const { return progress_.trail; }
    TheseusCell start_cell() const { return start_cell_; }
    TheseusCell cursor() const { return cursor_; }
    EditMode edit_mode() const { return edit_mode_; }
    bool running() const { return running_; }
    bool retracing() const { return progress_.retracing; }
    bool solved() const { return machine_.solved(); }
    // For how long the goal has been pulsing, while it does.
    std::optional<Ticks> pulse_age() const;

    std::string status_text() const;
    Tone status_tone() const;

    // Takes the step of a run that is due, and answers whether there is anything new to see.
    bool tick();
    // While nobody calls tick(), the mouse stands still in the middle of its move.
    void suspend();
    void resume();

    void step_once();
    void toggle_run();
    // Only the switch: the message and the move under way stay as they are.
    void set_running(bool running);
    void start_retrace();
    void reset_all();

    void set_edit_mode(EditMode mode);
    void set_start_cell(TheseusCell cell);
    void set_goal_cell(TheseusCell cell);
    void toggle_wall(TheseusWall wall);
    void move_cursor(TheseusRules::Direction direction);

    void randomize_maze();
    void cycle_layout(int step);
    void cycle_difficulty(int step);
    void cycle_behavior(int step);

private:
    struct Progress {
        TheseusRunSummary counts;
        TheseusTrail trail;
        bool retracing = false;
        Ticks solved_tick = 0;
    };

    void halt();
    void explore_from_start();
    void install_maze(const TheseusMaze& maze, TheseusCell start, TheseusCell goal);
    void advance_autopilot();
    void record_result(const TheseusStepResult& result);
    std::string solved_text() const;

    TheseusOptions options_;
    TheseusCell start_cell_, cursor_;
    TheseusMachine machine_{options_.layout().maze(), start_cell_, TheseusRules::CELLS.back()};
    TheseusRng rng_{TheseusOptions::RANDOM_SEED};
    TheseusMotion motion_;
    Progress progress_;
    EditMode edit_mode_ = EditMode::WALL;
    bool running_ = false;
    Ticks last_tick_ = 0;
    std::string message_;
};
