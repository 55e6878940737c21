/*
 * Draws the maze machine as a flat picture from solid boxes. Shapes are placed in the cabinet's
 * own coordinates and turned into picture spots by one fixed projection. Nothing sorts them by
 * depth: what is painted later covers what is there, so the order of the calls decides what is
 * seen.
 */
#include <string_view>

#include "tools/draw_maze_pictures/illustrations.h"

namespace {

// x runs along the cabinet's front, y toward the viewer and z up from the floor of the maze.
struct Place {
    double x, y, z;
};

// Five cells and a rim on either side fill the maze: 5 * 18 + 2 * 5 = 100.
constexpr double SIDE = 100, CELL = 18, RIM = 5, CABINET_H = 92;
constexpr std::string_view PLAN[] = {"+-+-+-+-+-+", "|     |   |", "+ +-+ + + +", "| |     | |",
                                     "+ + +-+-+ +", "|   |     |", "+-+ + +-+-+", "|     |   |",
                                     "+ +-+-+ + +", "|       | |", "+-+-+-+-+-+"};

// A parallel projection, so size doesn't shrink with distance. Height is subtracted because y
// grows downward in the picture: the dial at {98, 50, -30} lands near {124.6, 97.6}.
Sketch::Spot project(Place place) {
    return {55 + 0.94 * place.x - 0.45 * place.y, 20 + 0.22 * place.x + 0.52 * place.y - place.z};
}

// Paints just the three faces turned to the viewer, front, right and top, so low must not exceed
// high on any axis.
void box(Sketch& sketch, Place low, Place high, double grey) {
    const auto at = [](double x, double y, double z) { return project({x, y, z}); };
    const auto [left, back, bottom] = low;
    const auto [right, front, top] = high;
    sketch.polygon({at(left, front, top), at(right, front, top), at(right, front, bottom), at(left, front, bottom)},
                   grey * 0.75);
    sketch.polygon({at(right, back, top), at(right, front, top), at(right, front, bottom), at(right, back, bottom)},
                   grey * 0.5);
    sketch.polygon({at(left, back, top), at(right, back, top), at(right, front, top), at(left, front, top)}, grey);
}

void draw_cabinet(Sketch& sketch) {
    sketch.shadow({84, 172}, {86, 28});
    // The back left foot is left out, since the body painted next would cover it.
    for (const Place foot : {Place{4, 88, -CABINET_H}, {88, 88, -CABINET_H}, {88, 4, -CABINET_H}})
        box(sketch, {foot.x, foot.y, foot.z - 7}, {foot.x + 8, foot.y + 8, foot.z}, 0.25);
    box(sketch, {2, 2, -CABINET_H}, {SIDE - 2, SIDE - 2, -4}, 0.6);
    // Both corners share one y, so only the front face has any area: a dark panel for the relays
    // to stand on.
    box(sketch, {8, SIDE - 2, -CABINET_H + 6}, {SIDE - 8, SIDE - 2, -12}, 0.12);

    for (double z = -82; z < -52; z += 6)
        sketch.stroke(project({SIDE - 2, 20, z}), project({SIDE - 2, 80, z}), 1.6, 0.1);
    const Sketch::Spot dial = project({SIDE - 2, 50, -30});
    sketch.ellipse(dial, {8, 12}, 0.1);
    sketch.ellipse(dial, {6.5, 10.5}, 0.85);
    sketch.stroke(dial, {dial.x + 3, dial.y - 7}, 1.1, 0.1);
}

void draw_relays(Sketch& sketch) {
    constexpr int SHELVES = 5, RELAYS_ON_A_SHELF = 15;
    for (int shelf = 0; shelf < SHELVES; ++shelf) {
        const double z = -CABINET_H + 9 + 14 * shelf;
        box(sketch, {8, SIDE - 2, z - 1.5}, {SIDE - 8, SIDE, z}, 0.55);
        for (int relay = 0; relay < RELAYS_ON_A_SHELF; ++relay) {
            const double x = 10 + 5.4 * relay;
            // Two relays in every five are lighter, shifted from shelf to shelf: 0 and 3 on the
            // first, 1 and 4 on the second.
            box(sketch, {x, SIDE - 2, z + 1}, {x + 3.4, SIDE, z + 9}, (relay * 7 + shelf * 3) % 5 < 2 ? 1.15 : 0.8);
        }
    }
}

// From the back to the front, so that nearer walls hide farther ones.
void draw_maze(Sketch& sketch) {
    box(sketch, {0, 0, -5}, {SIDE, SIDE, 0}, 0.42);
    for (int line = 0; line < std::ssize(PLAN); ++line) {
        for (int column = 0; column < std::ssize(PLAN[line]); ++column) {
            const double x = RIM + column / 2 * CELL, y = RIM + line / 2 * CELL;
            const char mark = PLAN[line][column];
            if (mark == '-' || mark == '|')
                box(sketch, {x - 1, y - 1, 0}, {x + (mark == '-' ? CELL : 0) + 1, y + (mark == '|' ? CELL : 0) + 1, 5},
                    1);
        }
    }
}

void draw_runner(Sketch& sketch) {
    // Only this point is projected; the offsets below are in picture units.
    const auto [x, y] = project({62, 47, 3});
    sketch.curve({x - 4, y}, {x - 8, y - 4}, {x - 11, y - 1}, 0.8, 0.05);
    sketch.ball({x, y}, {5, 3}, 0.15);
    sketch.polygon({{x + 3, y - 2.3}, {x + 9, y + 2}, {x + 2, y + 2.7}}, 0.1);
    sketch.ellipse({x + 3, y - 3}, {1.5, 1.5}, 0.05);
}

} // namespace

Sketch draw_machine() {
    Sketch sketch(0.12, 0.7);
    draw_cabinet(sketch);
    draw_relays(sketch);
    draw_maze(sketch);
    draw_runner(sketch);
    return sketch;
}
