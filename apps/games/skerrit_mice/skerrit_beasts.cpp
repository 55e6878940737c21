/*
 * Paints the mouse and the creatures with pens whose origin is the square's middle.
 * draw_creature() first settles whether a ghost or a dot replaces the figure, then picks the
 * kind's routine from FIGURES and hands it a Pose. The routines take their measures from the pen's
 * size, paint from back to front and add fine details only from given sizes on. Mirroring comes
 * from multiplying x by the facing or by each of SIDES.
 */
#include "apps/games/skerrit_mice/skerrit_beasts.h"

#include "apps/games/skerrit_mice/skerrit_palette.h"
#include "apps/games/skerrit_mice/skerrit_pen.h"

using namespace SkerritPalette;

namespace {

struct Coat {
    Color color;
    Color light;
    Color dark;
};

// How a creature stands: 1 facing right and -1 facing left, and whether it is scared.
struct Pose {
    int facing;
    bool scared;
};

// Up, down and NONE count as facing right.
int facing_of(Point dir) {
    return dir == SkerritDir::LEFT ? -1 : 1;
}

// The radius of a round head or body.
int head_radius(const SkerritPen& pen) {
    return pen.size / 4;
}

int eye_size(const SkerritPen& pen) {
    return pen.part(14, 1);
}

// The left eye starts at -spread and the right one ends at spread: for r = 4 and an eye of 1 they
// fill columns -2 and 1, even about the middle.
void draw_eyes(const SkerritPen& pen, int y, int r) {
    const int eye = eye_size(pen), spread = std::max(r / 3, 2);
    pen.fill({-spread, y}, {eye, eye}, EYE_COLOR);
    pen.fill({spread - eye, y}, {eye, eye}, EYE_COLOR);
}

// At radius 1 the pupil would be as large as its white, so only the pupil is drawn.
void draw_wide_eyes(const SkerritPen& pen, Point right, int radius) {
    if (radius >= 2)
        pen.disc_pair(right, radius, WHITE);
    pen.disc_pair(right, std::max(radius / 2, 1), EYE_COLOR);
}

void draw_nose(const SkerritPen& pen, int y, Color color) {
    if (pen.size >= 12)
        pen.fill({-1, y}, {2, 1}, color);
}

// Outward from the body's back, and then straight up.
void draw_side_tail(const SkerritPen& pen, int facing, int r, Color color) {
    if (pen.size < 12)
        return;
    const Point root{-facing * r, r / 2}, bend = root.moved(-facing * (r / 2 + 1), -r / 4);
    pen.line(root, bend, color);
    pen.line(bend, {bend.x, -1}, color);
}

// The one figure that reads pose.scared, which swaps the coat and widens the eyes.
void draw_cat(const SkerritPen& pen, Pose pose) {
    const Coat coat =
        pose.scared ? Coat{SCARED_CAT_COLOR, SCARED_CAT_LIGHT, SCARED_CAT_DARK} : Coat{CAT_COLOR, CAT_LIGHT, CAT_DARK};
    const int r = head_radius(pen), ear_y = -r / 2;
    draw_side_tail(pen, pose.facing, r, coat.dark);
    // Integer division drops the fraction toward zero, so side * r / 3 gives mirrored points for
    // both sides; rounding down would make the ears uneven.
    for (const int side : SkerritPen::SIDES) {
        const Point tip{side * (r - r / 4 - 1), -r};
        pen.tri({side * (r - 1), ear_y}, {side * r / 3, ear_y}, tip, coat.color);
        pen.tri({side * (r - 2), ear_y}, {side * r / 2, ear_y}, tip.moved(0, 1),
                pen.size >= 16 ? coat.light : coat.color);
    }
    pen.disc({}, r, coat.color);
    if (pose.scared)
        draw_wide_eyes(pen, {r / 2, -r / 5}, std::max(r / 2, 2));
    else
        draw_eyes(pen, -r / 5, r);
    draw_nose(pen, r / 4, coat.dark);
    if (pen.size >= 20)
        for (const int side : SkerritPen::SIDES)
            pen.line({side * (r - 2), r / 4}, {side * (r + 2), r / 4 - r / 6}, coat.light);
}

void draw_dog(const SkerritPen& pen, Pose pose) {
    const int r = head_radius(pen);
    if (pen.size >= 12)
        pen.line({pose.facing * r, 0}, {pose.facing * (r + 2), -r / 2}, DOG_DARK);
    // Drawn before the head, so that just the outer part of each ear shows.
    pen.disc_pair({r - 1, -r / 5}, std::max(r / 2, 2), DOG_DARK);
    pen.disc({}, r, DOG_COLOR);
    if (pen.size >= 12) {
        pen.disc({0, r / 3}, r / 2 + 1, DOG_LIGHT);
        pen.fill({-1, r / 2}, {2, 2}, EYE_COLOR);
    }
    draw_eyes(pen, -r / 4, r);
}

void draw_squirrel(const SkerritPen& pen, Pose pose) {
    const int r = pen.part(5, 2), bush = std::max(r + r / 3, 3);
    // Two shifted pens let tail and body each be drawn about their own middle: facing right with r
    // = 3, the tail's lies at -3 and the body's at 1.
    const SkerritPen tail = pen.moved(-pose.facing * r, 0), body = pen.moved(pose.facing * r / 3, 0);
    tail.disc({0, -r / 3}, bush, SQUIRREL_DARK);
    tail.disc({0, -r / 3}, bush - 1, SQUIRREL_TAIL);
    tail.disc({-pose.facing, -r / 2}, bush / 2, SQUIRREL_LIGHT);
    for (const int side : SkerritPen::SIDES)
        body.tri({side * r / 2, -r / 2}, {side * r / 4, -r / 2}, {side * r / 3, -r - 1}, SQUIRREL_COLOR);
    body.disc({0, r / 5}, std::max(r - 1, 2), SQUIRREL_COLOR);
    if (pen.size >= 16)
        body.disc({0, r / 3}, r / 3, SQUIRREL_LIGHT);
    draw_eyes(body, 0, r);
    draw_nose(body, r / 3, SQUIRREL_DARK);
}

void draw_snake(const SkerritPen& pen, Pose pose) {
    // reach carries the facing's sign and swing does not, so a turned snake is mirrored left to
    // right only. At size 21 facing right the joints are (-7, 0), (-2, -3), (3, 3) and (7, 0); the
    // last gets no disc below, as the head goes there.
    const int reach = pose.facing * (pen.size / 3), swing = pen.size / 7, r = pen.part(10, 1);
    const Point zigzag[] = {{-reach, 0}, {-reach / 3, -swing}, {reach / 2, swing}, {reach, 0}};
    for (int joint = 0; joint < 3; ++joint)
        pen.line(zigzag[joint], zigzag[joint + 1], SNAKE_COLOR);
    for (int joint = 0; joint < 3; ++joint)
        pen.disc(zigzag[joint], r, SNAKE_COLOR);
    if (r >= 2)
        pen.disc(zigzag[1], r / 2, SNAKE_LIGHT);

    const SkerritPen head = pen.moved(reach, 0);
    const int head_r = r + 1, eye = eye_size(pen);
    head.disc({}, head_r, SNAKE_COLOR);
    if (pen.size >= 12)
        head.disc({}, r, SNAKE_LIGHT);
    head.fill({pose.facing * head_r / 2 - eye / 2, -head_r / 2}, {eye, eye}, EYE_COLOR);
    if (pen.size >= 18)
        head.line({pose.facing * head_r, 0}, {pose.facing * (head_r + 3), 0}, TONGUE_COLOR);
}

void draw_hawk(const SkerritPen& pen, Pose) {
    const int r = pen.part(7, 2), span = std::max(pen.size * 2 / 5, 4), head_r = r - 1;
    // The lighter wing is smaller but shares its root with the dark one, which stays visible as an
    // edge.
    for (const int side : SkerritPen::SIDES) {
        pen.tri({0, -1}, {side * span, -pen.size / 4}, {side * span / 2, pen.size / 6}, HAWK_DARK);
        pen.tri({0, -1}, {side * (span - 2), -pen.size / 5}, {side * span / 2, pen.size / 12}, HAWK_COLOR);
    }
    pen.disc({}, r, HAWK_DARK);
    pen.disc({0, -1}, r, HAWK_COLOR);

    const SkerritPen head = pen.moved(0, -r / 2 - 1);
    head.disc({}, head_r, HAWK_LIGHT);
    if (pen.size < 14)
        return;
    const int eye = pen.part(16, 1), apart = std::max(head_r / 2, 1);
    for (const int x : {-apart - 1, apart})
        head.fill({x, -eye / 2}, {eye, eye}, EYE_COLOR);
    head.tri({-2, head_r - 1}, {2, head_r - 1}, {0, head_r + 3}, BEAK_COLOR);
}

void draw_owl(const SkerritPen& pen, Pose) {
    const int r = head_radius(pen), half = std::max(r / 2, 2);
    for (const int side : SkerritPen::SIDES) {
        // For r = 5 the right tuft's base runs from (4, -2) to (2, -2) and its tip is at (3, -8);
        // the head then covers the base.
        const Point tuft{side * (r - 1), -r / 2};
        pen.tri(tuft, tuft.moved(-side * half, 0), tuft.moved(-side, -r - 1), OWL_DARK);
    }
    pen.disc_pair({r - 2, r / 4}, half, OWL_DARK);
    pen.disc({}, r, OWL_COLOR);
    if (pen.size >= 14)
        pen.disc({0, r / 3}, r / 2, OWL_LIGHT);
    draw_wide_eyes(pen, {half, -r / 5}, r >= 5 ? r / 2 : 1);
    if (pen.size >= 14)
        pen.moved(0, r / 6).tri({-2, 0}, {2, 0}, {0, 3}, BEAK_COLOR);
}

// The colour also serves where the figure is not drawn, in the dot and the ghost. The rows must
// keep the order of SkerritCreature::Kind, whose ordinal is the index.
struct Figure {
    Color color;
    void (*draw)(const SkerritPen&, Pose);
};
// By kind.
constexpr Figure FIGURES[] = {{CAT_COLOR, draw_cat},     {DOG_COLOR, draw_dog},   {SQUIRREL_COLOR, draw_squirrel},
                              {SNAKE_COLOR, draw_snake}, {HAWK_COLOR, draw_hawk}, {OWL_COLOR, draw_owl}};

void draw_ghost(const SkerritPen& pen, Color color) {
    pen.disc({}, pen.part(4, 1), GHOST_SHADE);
    pen.disc({}, pen.part(8, 1), color);
}

} // namespace

void SkerritBeasts::draw_mouse(Canvas& canvas, Rect square, Point dir, bool squash) {
    const SkerritPen pen = SkerritPen::in(canvas, square);
    if (pen.is_tiny())
        return pen.dot(MOUSE_COLOR);
    const int r = head_radius(pen), ear_r = pen.part(10, 1);
    const Point ear{std::max(r - 1, 2), -r / 2};
    draw_side_tail(pen, facing_of(dir), r, MOUSE_DARK);
    if (pen.size >= 16)
        pen.disc_pair({r / 2, r - 1}, r / 4, MOUSE_DARK);
    pen.disc_pair(ear, ear_r, MOUSE_COLOR);
    if (pen.size >= 16)
        pen.disc_pair(ear, std::max(ear_r / 2, 1), MOUSE_LIGHT);
    // For r = 5 the squashed body is 12 wide and 8 high, a pixel further out on both sides than
    // the round one and a pixel lower at the top.
    if (squash)
        pen.rrect({-r - 1, 1 - r}, {2 * r + 2, 2 * r - 2}, r - 1, MOUSE_COLOR);
    else
        pen.disc({}, r, MOUSE_COLOR);
    draw_eyes(pen, -r / 5, r);
    draw_nose(pen, r / 4, MOUSE_DARK);
}

void SkerritBeasts::draw_creature(Canvas& canvas, Rect square, const SkerritCreature& creature, bool friendly) {
    const SkerritPen pen = SkerritPen::in(canvas, square);
    const Figure& figure = FIGURES[ordinal(creature.kind)];
    const Color color = creature.scared ? SCARED_CAT_COLOR : figure.color;
    // Tested before the tiny size, so a creature out of play is a ghost at every size, and it gets
    // no friend's frame.
    if (!creature.in_play())
        return draw_ghost(pen, color);
    if (pen.is_tiny())
        return pen.dot(color);
    figure.draw(pen, {facing_of(creature.dir), creature.scared});
    if (friendly && pen.size >= 10)
        canvas.rrect_line(square.inset(1), pen.size / 4, FRIEND_COLOR);
}

// A snake can reach into the next cell: at pen size 18 the tongue's tip lies at least 6 + 1 + 3 =
// 10 from the middle, beyond half of 18. The neighbour is taken on the side the picture faces, so
// a snake moving up or down overhangs to the right.
std::optional<int> SkerritBeasts::overhang(const SkerritCreature& creature) {
    if (creature.kind != SkerritCreature::Kind::SNAKE)
        return std::nullopt;
    return SkerritBoard::pos_in_dir(creature.pos, {facing_of(creature.dir), 0});
}
