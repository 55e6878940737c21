#pragma once

#include "apps/games/skerrit_mice/skerrit_action.h"
#include "apps/games/skerrit_mice/skerrit_event.h"
#include "apps/games/skerrit_mice/skerrit_level.h"

// The rules of the mice game. Nothing moves but in step(), and its ticks count turns, not time. A game is a plain value
// that owns no memory, so neither a turn nor a copy allocates.
class SkerritGame {
public:
    enum class Status { PLAYING, WON, GAME_OVER };
    // By status.
    static constexpr std::string_view STATUS_NAMES[] = {"playing", "won", "game_over"};

    static constexpr int MAX_EVENTS = 16, START_LIVES = 3;
    static constexpr uint64_t DEFAULT_SEED = 0xC0FFEE;
    using Events = BoundedList<SkerritEvent, MAX_EVENTS>;

    // What the pickups have given the mouse.
    struct Powers {
        int bite_back_ticks = 0;
        int shield_ticks = 0;
        int speed_ticks = 0;
        int boots_charges = 0;
        int boots_cooldown = 0;
    };

    // Only the low 32 bits of the seed count, and they seed nothing but the random generator.
    explicit SkerritGame(const SkerritLevel& level, uint64_t seed = DEFAULT_SEED)
        : board_(level.board),
          creatures_(level.creatures),
          mouse_home_(level.mouse_home),
          rng_state_(static_cast<uint32_t>(seed) != 0 ? static_cast<uint32_t>(seed) : ZERO_SEED_STATE) {}

    // Start again: with the demo level and the default seed, or with these.
    SkerritGame& reset() { return reset_with_seed(SkerritLevel::demo(), DEFAULT_SEED); }
    SkerritGame& reset_with_seed(const SkerritLevel& level, uint64_t seed) { return *this = SkerritGame(level, seed); }

    // The player acts, then the creatures. A game that is over ignores the action.
    void step(SkerritAction action);
    // Of the latest turn.
    const Events& events() const { return events_; }
    int event_count() const { return events_.size(); }
    // Any of the MAX_EVENTS slots: those from event_count() on still hold what earlier turns left in them.
    const SkerritEvent& event_at(int index) const { return events_[index]; }

    const SkerritBoard& board() const { return board_; }
    const SkerritLevel::Creatures& creatures() const { return creatures_; }
    int creature_count() const { return creatures_.size(); }
    // None past the creatures in play.
    const SkerritCreature* creature_at(int index) const;
    // The first of that kind, or none.
    const SkerritCreature* find_creature(SkerritCreature::Kind kind) const;
    int mouse() const { return mouse_; }
    Point mouse_dir() const { return mouse_dir_; }
    const Powers& powers() const { return powers_; }
    int score() const { return score_; }
    int lives() const { return lives_; }
    // Cheese included.
    int crumbs_remaining() const { return board_.count(SkerritCell::CRUMB) + board_.count(SkerritCell::CHEESE); }
    uint32_t tick_count() const { return tick_; }
    Status status() const { return status_; }
    std::string_view status_name() const { return STATUS_NAMES[ordinal(status_)]; }
    bool is_over() const { return status_ != Status::PLAYING; }
    // A dog likes a mouse with a shield, and an owl one that keeps still.
    bool is_friendly(const SkerritCreature& creature) const;

    // A linear congruential generator, from which no rule draws: a game follows from its level and its actions alone.
    uint32_t rng_state() const { return rng_state_; }
    uint32_t rng_next_u32();
    // Below the bound, and 0 for a bound of 0.
    uint32_t rng_next_range(uint32_t bound);

private:
    // Where a seed whose low 32 bits are all zero starts.
    static constexpr uint32_t ZERO_SEED_STATE = 0x1BAD5EED;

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
    uint32_t rng_state_;
    Events events_;
};
