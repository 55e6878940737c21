#pragma once

#include "apps/games/skerrit_mice/skerrit_action.h"
#include "apps/games/skerrit_mice/skerrit_event.h"
#include "apps/games/skerrit_mice/skerrit_level.h"

// The rules of the mice game. Nothing moves but in step(), and its ticks count turns, not time. A game is a plain value
// that owns no memory, so neither a turn nor a copy allocates.
class SkerritGame {
public:
    enum class Status { PLAYING, WON, GAME_OVER };

    static constexpr int MAX_EVENTS = 16, START_LIVES = 3;
    static constexpr uint32_t DEFAULT_SEED = 0xC0FFEE;
    using Events = BoundedList<SkerritEvent, MAX_EVENTS>;

    // What the pickups have given the mouse.
    struct Powers {
        int bite_back_ticks = 0;
        int shield_ticks = 0;
        int speed_ticks = 0;
        int boots_charges = 0;
        int boots_cooldown = 0;
    };

    explicit SkerritGame(const SkerritLevel& level)
        : board_(level.board), creatures_(level.creatures), mouse_home_(level.mouse_home) {}

    // The player acts, then the creatures. A game that is over ignores the action.
    void step(SkerritAction action);
    // Of the latest turn.
    const Events& events() const { return events_; }

    const SkerritBoard& board() const { return board_; }
    const SkerritLevel::Creatures& creatures() const { return creatures_; }
    int mouse() const { return mouse_; }
    Point mouse_dir() const { return mouse_dir_; }
    const Powers& powers() const { return powers_; }
    int score() const { return score_; }
    int lives() const { return lives_; }
    // Cheese included.
    int crumbs_remaining() const { return board_.count(SkerritCell::CRUMB) + board_.count(SkerritCell::CHEESE); }
    uint32_t tick_count() const { return tick_; }
    Status status() const { return status_; }
    bool is_over() const { return status_ != Status::PLAYING; }
    // A dog likes a mouse with a shield, and an owl one that keeps still.
    bool is_friendly(const SkerritCreature& creature) const;

private:
    void move(Point dir);
    bool step_mouse(Point dir);
    void jump(Point dir);
    void arrive(int pos, SkerritEvent::Kind how);
    void collect_pickup();
    void eat_cheese();
    void add_score(int points);

    void move_creature(SkerritCreature& creature);
    void resolve_contact(SkerritCreature& creature);
    void bite(SkerritCreature& cat);
    void harm(SkerritCreature::Kind by);
    void lose_life();
    void count_down_timers();

    SkerritBoard board_;
    SkerritLevel::Creatures creatures_;
    int mouse_home_;
    int mouse_ = mouse_home_;
    Point mouse_dir_ = SkerritDir::NONE;
    SkerritAction last_action_ = SkerritAction::wait();
    Powers powers_;
    int score_ = 0;
    int lives_ = START_LIVES;
    uint32_t tick_ = 0;
    Status status_ = Status::PLAYING;
    Events events_;
};
