/*
 * Paints a mouse on wheels in front of a corridor, with a sprung carriage below the floor, by
 * laying shapes at fixed coordinates over one another on a Sketch. Later shapes cover earlier
 * ones, so the order of the calls is the order of depth: corridor, carriage, body, undercarriage.
 * The sketch is all that passes between the steps.
 */
#include "tools/draw_maze_pictures/illustrations.h"

namespace {

constexpr double FLOOR = 128, FLOOR_THICKNESS = 7, WOOD = 0.92;

void draw_corridor(Sketch& sketch) {
    sketch.rectangle({0, 38}, {Sketch::WIDTH, 104}, 0.3);
    sketch.rectangle({0, 36}, {Sketch::WIDTH, 39}, 0.65);
    for (const double post : {24.0, 128.0}) {
        sketch.rectangle({post, 30}, {post + 7, 106}, 0.45);
        // The bright strip goes over the left 2 of the post's 7 units, so it must come second.
        sketch.rectangle({post, 30}, {post + 2, 106}, 0.7);
    }
    sketch.rectangle({0, 104}, {Sketch::WIDTH, FLOOR}, 0.6);
    sketch.rectangle({0, FLOOR}, {Sketch::WIDTH, FLOOR + FLOOR_THICKNESS}, 0.85);
    sketch.rectangle({0, FLOOR + FLOOR_THICKNESS}, {Sketch::WIDTH, Sketch::HEIGHT}, 0.067);
}

void draw_wheel(Sketch& sketch, Sketch::Spot center, double radius) {
    sketch.ellipse(center, {radius, radius}, 0.1);
    // The ball is 1.5 smaller than the dark disc beneath it, which leaves a rim: a wheel of radius
    // 7 gets a ball of 5.5.
    sketch.ball(center, {radius - 1.5, radius - 1.5}, 0.9);
    sketch.ellipse(center, {1.8, 1.8}, 0.1);
}

void draw_carriage(Sketch& sketch) {
    // A curve bows only halfway toward its pull. For a reach of 44 the left pull lies at x = 3.6,
    // yet the curve gets no further than about x = 34.
    for (const double reach : {24.0, 34.0, 44.0}) {
        sketch.curve({66, 140}, {74 - 1.6 * reach, 150}, {62, 178}, 0.6, 0.3);
        sketch.curve({82, 140}, {74 + 1.6 * reach, 150}, {86, 178}, 0.6, 0.3);
    }
    sketch.rectangle({67, 139}, {81, 180}, 0.5);
    // Eight coils, from y = 148 to 172.5. Each is 4.8 high but only 3.5 below the last, so they
    // overlap without gaps.
    for (double y = 148; y < 175; y += 3.5)
        sketch.ball({74, y}, {16, 2.4}, 0.95);
    sketch.rectangle({0, 193}, {Sketch::WIDTH, 197}, 0.6);
    sketch.rectangle({44, 178}, {104, 186}, 0.4);
    draw_wheel(sketch, {54, 187}, 7);
    draw_wheel(sketch, {94, 187}, 7);
}

void draw_body(Sketch& sketch) {
    // A shadow scales the greys already there, so it must follow the floor and precede the body,
    // which it would otherwise darken too.
    sketch.shadow({76, 120}, {60, 8});
    sketch.curve({32, 98}, {2, 98}, {10, 70}, 2.2, 0.85);
    sketch.curve({10, 70}, {14, 56}, {6, 48}, 1.8, 0.85);
    draw_wheel(sketch, {58, 110}, 8);
    sketch.ball({108, 62}, {9, 11}, 0.7);
    sketch.ball({70, 88}, {42, 26}, WOOD);
    sketch.ball({110, 92}, {28, 16}, WOOD);
    sketch.ball({97, 68}, {11, 13}, WOOD);
    sketch.ellipse({98, 69}, {6.5, 8.5}, 0.45);
    sketch.ellipse({119, 87}, {2.8, 2.8}, 0);
    sketch.ellipse({118, 86}, {0.9, 0.9}, 1);
    // The pull takes a quarter of the spread and the end all of it, so the lines leave one point
    // almost together and fan out: -20 pulls toward y = 91 and ends at 75.
    for (const double spread : {-20.0, -8.0, 10.0, 22.0})
        sketch.curve({131, 96}, {146, 96 + spread / 4}, {157, 95 + spread}, 0.9, 1);
    sketch.ball({138, 94}, {3.6, 3.4}, 0.1);
}

void draw_undercarriage(Sketch& sketch) {
    sketch.rectangle({58, 106}, {94, 115}, 0.1);
    sketch.rectangle({76, 107}, {93, 114}, 0.9);
    draw_wheel(sketch, {48, 113}, 10);
    draw_wheel(sketch, {105, 115}, 8);
}

} // namespace

Sketch draw_mouse() {
    Sketch sketch(0.1, 0.4);
    draw_corridor(sketch);
    draw_carriage(sketch);
    draw_body(sketch);
    draw_undercarriage(sketch);
    return sketch;
}
