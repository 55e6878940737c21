/*
 * Gives one creature its turn, working directly on the board and the creature that it was handed.
 * move picks the habit of the kind, and every habit goes through step, the one place that changes
 * position and direction. Choices are tried in a fixed order, so ties come out the same each time.
 */
#include "apps/games/skerrit_mice/skerrit_steerer.h"

using namespace SkerritDir;

bool SkerritSteerer::move() {
    if (creature_.species().slow) {
        // The flag flips on each call, so a slow creature gets to move on every second one.
        creature_.rested = !creature_.rested;
        if (creature_.rested)
            return false;
    }
    const Point ahead = creature_.dir;
    switch (creature_.kind) {
        using enum SkerritCreature::Kind;
    case SQUIRREL: return move_squirrel();
    case SNAKE: return step_any({ahead, -ahead});
    case HAWK: return move_hawk();
    case OWL: return step_any({ahead, turned_left(ahead), -turned_left(ahead), -ahead});
    default: return step(pick_dir(creature_.scared ? Aim::AWAY : Aim::TOWARD, mouse_));
    }
}

// It heads for a crumb, and drops the one that it reaches behind itself.
bool SkerritSteerer::move_squirrel() {
    const int from = creature_.pos;
    // Tests and steps at once: any_of stops at the first neighbouring crumb, and by then the
    // creature stands on it, which is why its old place was kept in from.
    const auto step_onto_crumb = [&](Point dir) {
        const auto to = board_.walkable_from(from, dir);
        return to && board_.cell(*to) == SkerritCell::CRUMB && step(dir);
    };
    if (!std::ranges::any_of(std::array{creature_.dir, UP, LEFT, DOWN, RIGHT}, step_onto_crumb)) {
        const std::optional<int> crumb = nearest_crumb();
        return crumb ? step(pick_dir(Aim::TOWARD, *crumb)) : patrol();
    }
    // The crumb moves one cell back, so the number of crumbs stays the same. If the cell left
    // behind is the mouse's or holds something, the crumb stays where it is.
    if (from != mouse_ && board_.cell(from) == SkerritCell::EMPTY) {
        board_.set_cell(creature_.pos, SkerritCell::EMPTY);
        board_.set_cell(from, SkerritCell::CRUMB);
    }
    return true;
}

// It swoops two cells at a mouse that it can see.
bool SkerritSteerer::move_hawk() {
    const Point line = line_to_mouse();
    if (!step(line))
        return step_any({creature_.dir, -creature_.dir}) || patrol();
    // The first step may have reached the mouse, and a second would carry the hawk past it.
    if (creature_.pos != mouse_)
        step(line);
    return true;
}

bool SkerritSteerer::step(Point dir) {
    const std::optional<int> to = board_.walkable_from(creature_.pos, dir);
    // A refused step changes nothing, so step_any can try the next direction from the same place.
    if (dir == NONE || !to)
        return false;
    creature_.pos = *to;
    creature_.dir = dir;
    return true;
}

bool SkerritSteerer::step_any(std::initializer_list<Point> dirs) {
    return std::ranges::any_of(dirs, [this](Point dir) { return step(dir); });
}

bool SkerritSteerer::patrol() {
    return step_any({creature_.dir, UP, LEFT, DOWN, RIGHT});
}

// As the crow flies, whatever the walls beyond the next cell. Of equals the first is taken.
Point SkerritSteerer::pick_dir(Aim aim, int target) const {
    Point best = NONE;
    int lowest_cost = 0;
    for (const Point dir : {creature_.dir, UP, LEFT, DOWN, RIGHT}) {
        const std::optional<int> to = board_.walkable_from(creature_.pos, dir);
        if (!to)
            continue;
        // AWAY turns the distance negative, so the farthest cell costs least: 5 cells away gives
        // -5, which beats -3.
        const int cost = ordinal(aim) * SkerritBoard::manhattan(*to, target);
        if (best == NONE || cost < lowest_cost) {
            best = dir;
            lowest_cost = cost;
        }
    }
    return best;
}

std::optional<int> SkerritSteerer::nearest_crumb() const {
    const auto distance = [&](int pos) { return SkerritBoard::manhattan(creature_.pos, pos); };
    std::optional<int> nearest;
    // Only a strictly nearer crumb replaces the one found, so of equals the lower position wins.
    for (int pos = 0; pos < SkerritBoard::CELLS; ++pos)
        if (board_.cell(pos) == SkerritCell::CRUMB && (!nearest || distance(pos) < distance(*nearest)))
            nearest = pos;
    return nearest;
}

Point SkerritSteerer::line_to_mouse() const {
    const Point way = SkerritBoard::place_of(mouse_) - SkerritBoard::place_of(creature_.pos);
    if (way.x != 0 && way.y != 0)
        return NONE;
    const Point dir{sign(way.x), sign(way.y)};
    std::optional<int> pos = creature_.pos;
    // Walks cell by cell until it meets the mouse or finds no way on, which leaves pos empty.
    while (pos && pos != mouse_)
        pos = board_.walkable_from(*pos, dir);
    return pos ? dir : NONE;
}
