/*
 * Holds the fixed table of games that the rest of the launcher reads by index: names to launch,
 * blurbs, module names and icon painters. COUNT and names() are worked out from the table at
 * compile time, so a new row reaches both without further edits.
 */
#pragma once

#include <array>
#include <string_view>

#include "apps/games/shell/brisolet_icons.h"

// The games of the collection, in the launcher's order.
namespace BrisoletCatalog {

struct Game {
    std::string_view name; // in the registry of apps
    std::string_view blurb;
    std::string_view module;
    void (*draw_icon)(Canvas&, Rect square);
};

// A game's place here is also its number key less one and its card index, so moving a row changes
// both.
constexpr Game GAMES[] = {
    {"Chess", "Full rules vs the computer", "chess", BrisoletIcons::draw_chess_icon},
    {"Checkers", "English Draughts with captures", "checkers", BrisoletIcons::draw_checkers_icon},
    {"Color Cube", "3×3×3 cube turns and scrambles", "color-cube", BrisoletIcons::draw_color_cube_icon},
    {"Theseus", "Tolvane’s maze-solving mouse", "theseus", BrisoletIcons::draw_theseus_icon},
    {"Rock Paper Scissors", "Deterministic seeded match", "rock-paper-scissors", BrisoletIcons::draw_rps_icon},
    {"Tic-Tac-Toe", "Best-of-three local match", "tic-tac-toe", BrisoletIcons::draw_ttt_icon},
    {"Skerrit-Mice", "Tick-driven maze chase", "skerrit-mice", BrisoletIcons::draw_skm_icon},
};
constexpr int COUNT = count_of(GAMES);

constexpr std::array<std::string_view, COUNT> names() {
    std::array<std::string_view, COUNT> names;
    for (int index = 0; index < COUNT; ++index)
        names[index] = GAMES[index].name;
    return names;
}

} // namespace BrisoletCatalog
