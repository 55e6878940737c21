#pragma once

#include "apps/games/skerrit_mice/skerrit_creature.h"

// Moves one creature in the way of its kind. Nothing is left to chance, not even a tie.
class SkerritSteerer {
public:
    SkerritSteerer(SkerritBoard& board, SkerritCreature& creature, int mouse)
        : board_(board), creature_(creature), mouse_(mouse) {}

    // Answers whether the creature has moved.
    bool move();

private:
    enum class Aim { TOWARD = 1, AWAY = -1 };

    bool move_squirrel();
    bool move_hawk();

    bool step(Point dir);
    // In the first of the directions that is open.
    bool step_any(std::initializer_list<Point> dirs);
    bool patrol();

    Point pick_dir(Aim aim, int target) const;
    std::optional<int> nearest_crumb() const;
    // NONE unless a straight line without walls leads to the mouse.
    Point line_to_mouse() const;

    SkerritBoard& board_;
    SkerritCreature& creature_;
    int mouse_;
};
