#pragma once

#include <string>
#include <vector>

#include "apps/games/skerrit_mice/skerrit_game.h"
#include "lib/gfx/canvas.h"

// The mice game's counters, as the window's header shows them.
namespace SkerritHud {

// A counter's plate, with the label that it writes in it.
struct Chip {
    enum class Kind { SCORE, LIVES, CRUMBS, CHEESE };
    Kind kind;
    Rect box;
    std::string label;
    Point label_at;
    int count;
};
// Score, lives, crumbs and cheese, from the row's corner on. In a narrow row they lose their words.
std::vector<Chip> chips(Rect row, bool compact, const SkerritGame& game);
void draw_chips(Canvas& canvas, Rect row, bool compact, const SkerritGame& game);

// A power that the mouse has, with how much of it is left.
struct Badge {
    Rect box;
    std::string label;
    Point label_at;
    Color color;
};
// One badge for each power, from an edge leftward.
std::vector<Badge> power_badges(int right, const SkerritGame::Powers& powers);
// Answers the edge that they leave.
int draw_power_badges(Canvas& canvas, int right, const SkerritGame::Powers& powers);

} // namespace SkerritHud
