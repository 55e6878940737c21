/*
 * Plays a game turn by turn: step() lets the mouse act, then the creatures in list order, then
 * counts the timers down and tests for a win. Mouse and creatures meet in resolve_contact(), which
 * arrive() calls for all creatures once the mouse has moved, and move_creature() for the one that
 * has just moved. A meeting ends as a bite, a nudge or a harm, and a harm may cost a life, which
 * sends everyone home. The turn's events gather along the way, and losing the last life stops the
 * rest of the turn.
 */
#include "apps/games/skerrit_mice/skerrit_game.h"

#include "apps/games/skerrit_mice/skerrit_steerer.h"

namespace {

using enum SkerritEvent::Kind;
using enum SkerritCreature::Kind;

constexpr int BITE_BACK_TICKS = 40, SHIELD_TICKS = 50, SPEED_TICKS = 35, CAT_RESPAWN_TICKS = 20;
constexpr int BOOTS_COOLDOWN = 10, BOOTS_CHARGES_ON_PICKUP = 2, MOST_BOOTS_CHARGES = 255;
constexpr int CRUMB_POINTS = 10, CHEESE_POINTS = 50, CAT_POINTS = 200, HIGHEST_SCORE = 65535;
constexpr uint32_t RNG_MULTIPLIER = 1664525, RNG_INCREMENT = 1013904223;

} // namespace

const SkerritCreature* SkerritGame::creature_at(int index) const {
    return index >= 0 && index < creature_count() ? &creatures_[index] : nullptr;
}

const SkerritCreature* SkerritGame::find_creature(SkerritCreature::Kind kind) const {
    const SkerritCreature* found = std::ranges::find(creatures_, kind, &SkerritCreature::kind);
    return found != creatures_.end() ? found : nullptr;
}

// The state wraps around 2^32, as unsigned arithmetic does.
uint32_t SkerritGame::rng_next_u32() {
    rng_state_ = rng_state_ * RNG_MULTIPLIER + RNG_INCREMENT;
    return rng_state_;
}

uint32_t SkerritGame::rng_next_range(uint32_t bound) {
    return bound == 0 ? 0 : rng_next_u32() % bound;
}

// An owl judges the action of the present turn, which step() stores before anything moves.
bool SkerritGame::is_friendly(const SkerritCreature& creature) const {
    if (creature.kind == DOG)
        return powers_.shield_ticks > 0;
    return creature.kind == OWL && last_action_.kind == SkerritAction::Kind::WAIT;
}

void SkerritGame::step(SkerritAction action) {
    // Cleared even when the game is over, so a further call leaves no events and the tick count as
    // it was.
    events_.clear();
    if (is_over())
        return;
    ++tick_;
    last_action_ = action;
    if (action.kind == SkerritAction::Kind::MOVE)
        move(action.dir);
    else if (action.kind == SkerritAction::Kind::JUMP)
        jump(action.dir);

    for (SkerritCreature& creature : creatures_)
        if (!is_over())
            move_creature(creature);
    if (is_over())
        return;

    count_down_timers();
    // Tested last: if the final crumb and the last life go in the same turn, the game is lost, not
    // won.
    if (crumbs_remaining() == 0) {
        status_ = Status::WON;
        events_.push({LEVEL_CLEARED});
    }
}

void SkerritGame::move(Point dir) {
    if (dir == SkerritDir::NONE)
        return;
    mouse_dir_ = dir;
    // The first step may itself bring the speed, or lose it with a life.
    if (step_mouse(dir) && !is_over() && powers_.speed_ticks > 0)
        step_mouse(dir);
}

bool SkerritGame::step_mouse(Point dir) {
    const std::optional<int> next = board_.walkable_from(mouse_, dir);
    if (next)
        arrive(*next, MOVED);
    else
        events_.push({BLOCKED});
    return next.has_value();
}

void SkerritGame::jump(Point dir) {
    if (dir == SkerritDir::NONE)
        return events_.push({BLOCKED});
    mouse_dir_ = dir;
    // Two cells on, and only the landing is tested: the mouse passes over a wall, an item or a
    // creature in between. A blocked jump costs no charge but still turns the mouse.
    const std::optional<int> landing = board_.walkable_from(mouse_, dir + dir);
    if (!landing || powers_.boots_charges == 0 || powers_.boots_cooldown > 0)
        return events_.push({BLOCKED});
    --powers_.boots_charges;
    // Counted down at the end of this turn too, so 10 allows the next jump ten turns later.
    powers_.boots_cooldown = BOOTS_COOLDOWN;
    arrive(*landing, JUMPED);
}

void SkerritGame::arrive(int pos, SkerritEvent::Kind how) {
    mouse_ = pos;
    events_.push({how, pos});
    // Comes before the contacts, so that cheese on a cat's cell scares the cat in time to be
    // bitten, and a new shield already counts.
    collect_pickup();
    for (SkerritCreature& creature : creatures_)
        resolve_contact(creature);
}

void SkerritGame::collect_pickup() {
    const SkerritCell item = board_.cell(mouse_);
    board_.set_cell(mouse_, SkerritCell::EMPTY);
    switch (item) {
    case SkerritCell::CRUMB:
        add_score(CRUMB_POINTS);
        return events_.push({.kind = ATE_CRUMB, .pos = mouse_, .score = CRUMB_POINTS});
    case SkerritCell::CHEESE: eat_cheese(); return events_.push({ATE_CHEESE, mouse_});
    case SkerritCell::SHIELD: powers_.shield_ticks = SHIELD_TICKS; return events_.push({GOT_SHIELD, mouse_});
    case SkerritCell::SPEED: powers_.speed_ticks = SPEED_TICKS; return events_.push({GOT_SPEED, mouse_});
    case SkerritCell::BOOTS:
        powers_.boots_charges = std::min(powers_.boots_charges + BOOTS_CHARGES_ON_PICKUP, MOST_BOOTS_CHARGES);
        powers_.boots_cooldown = 0;
        return events_.push({GOT_BOOTS, mouse_});
    default: return;
    }
}

void SkerritGame::eat_cheese() {
    add_score(CHEESE_POINTS);
    powers_.bite_back_ticks = BITE_BACK_TICKS;
    for (SkerritCreature& creature : creatures_) {
        // A cat that is out of play is left out, and it comes back unscared even while
        // bite_back_ticks still runs.
        if (creature.kind == CAT && creature.in_play()) {
            creature.scared = true;
            creature.dir = -creature.dir;
        }
    }
}

void SkerritGame::add_score(int points) {
    score_ = std::min(score_ + points, HIGHEST_SCORE);
}

// Only a creature that arrives does harm: one that stays on the mouse's cell does not strike again.
void SkerritGame::move_creature(SkerritCreature& creature) {
    const bool dog_sits = creature.kind == DOG && is_friendly(creature);
    // The countdown takes the place of the move. A cat bitten in the mouse's part of a turn ends
    // that turn at 19 already.
    if (!creature.in_play())
        --creature.respawn;
    else if (!dog_sits && SkerritSteerer(board_, creature, mouse_).move())
        resolve_contact(creature);
}

void SkerritGame::resolve_contact(SkerritCreature& creature) {
    if (is_over() || creature.pos != mouse_ || !creature.in_play() || creature.kind == SQUIRREL)
        return;
    if (creature.scared)
        bite(creature);
    else if (is_friendly(creature))
        events_.push({FRIEND_NUDGE, mouse_, creature.kind});
    else
        harm(creature.kind);
}

void SkerritGame::bite(SkerritCreature& cat) {
    add_score(CAT_POINTS);
    cat.reset();
    cat.dir = SkerritDir::UP;
    cat.respawn = CAT_RESPAWN_TICKS;
    events_.push({BIT_CAT, mouse_, CAT});
}

void SkerritGame::harm(SkerritCreature::Kind by) {
    // One strike takes the whole shield, however many ticks it had left. A dog never gets here
    // while it lasts, as it is friendly then.
    const bool shielded = std::exchange(powers_.shield_ticks, 0) > 0;
    events_.push({shielded ? SHIELD_ABSORBED : HIT_BY, mouse_, by});
    if (!shielded)
        lose_life();
}

void SkerritGame::lose_life() {
    events_.push({.kind = LIFE_LOST, .lives = --lives_});
    // After the last life nothing is sent home, so the board keeps the scene of the final strike.
    if (lives_ == 0) {
        status_ = Status::GAME_OVER;
        return events_.push({GAME_OVER});
    }
    mouse_ = mouse_home_;
    mouse_dir_ = SkerritDir::NONE;
    last_action_ = SkerritAction::wait();
    // Only the boots' charges outlast a life. The speed falls to 0 as well, which keeps move()
    // from taking a second step from home.
    powers_ = {.boots_charges = powers_.boots_charges};
    for (SkerritCreature& creature : creatures_)
        creature.reset();
}

void SkerritGame::count_down_timers() {
    for (int* timer : {&powers_.bite_back_ticks, &powers_.shield_ticks, &powers_.speed_ticks, &powers_.boots_cooldown})
        *timer = std::max(*timer - 1, 0);
    if (powers_.bite_back_ticks == 0)
        for (SkerritCreature& creature : creatures_)
            creature.scared = false;
}
