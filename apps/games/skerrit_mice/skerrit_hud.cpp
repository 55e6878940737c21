/*
 * Lays the counters and the powers out as boxes with labels, and draws them from that layout.
 * chips() fills a row from its corner rightward through a ChipRow, while power_badges() goes
 * leftward from an edge; the draw functions call these and add plates, icons and pips. Layout and
 * drawing share the measures in ChipStyle and the badge constants, so a change to one of these
 * must suit both.
 */
#include "apps/games/skerrit_mice/skerrit_hud.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"
#include "apps/games/skerrit_mice/skerrit_palette.h"
#include "lib/gfx/theme.h"

using namespace SkerritPalette;

namespace {

constexpr int ROOM_FOR_WORDS = 330, MOST_PIPS = 5;
// The badges stand under the header's buttons, whose last row is 37.
constexpr int BADGE_TOP = 38, BADGE_H = 19, BADGE_GAP = 5;

// Measured from the inner edge of the chip's padding: with {12, 3, 3} the shape spans 0 to 6 and
// the label starts at 12.
struct Icon {
    int width; // up to the label
    int center;
    int radius;
};

struct ChipStyle {
    int height;
    int pad;
    int gap;
    int radius;
    Color outline;
    int text_top;
    int pip_spacing;
    int pip_radius;
    Icon score;
    Icon crumb;
    Icon cheese;
};
constexpr ChipStyle COMPACT{16, 4, 4, 4, Theme::BORDER, 2, 5, 2, {9, 2, 2}, {7, 3, 2}, {8, 4, 4}};
constexpr ChipStyle FULL_SIZE{28, 7, 5, 7, 0xFF303342, 8, 8, 3, {12, 3, 3}, {10, 4, 3}, {11, 5, 5}};

int small_text_w(std::string_view text) {
    return Canvas::text_w(text, Gfx::SMALL);
}

const ChipStyle& style_of(bool compact) {
    return compact ? COMPACT : FULL_SIZE;
}

Icon icon_of(const ChipStyle& style, SkerritHud::Chip::Kind kind) {
    using enum SkerritHud::Chip::Kind;
    return kind == SCORE ? style.score : kind == CRUMBS ? style.crumb : style.cheese;
}

// Sets chips one after the other.
class ChipRow {
public:
    // The style is held by reference, so it must outlive the row, as the two constants do.
    ChipRow(Point start, const ChipStyle& style) : next_(start), style_(style) {}

    void add_counter(SkerritHud::Chip::Kind kind, std::string_view word, int count) {
        const Icon icon = icon_of(style_, kind);
        std::string label = fmt::format("{}{}", word, count);
        const int content_w = icon.width + small_text_w(label);
        add(kind, content_w, std::move(label), icon.width, count);
    }

    void add_lives(std::string_view word, int lives) {
        // Seven lives still show five pips, and the chip's count is that capped number, not the
        // lives.
        const int pips = std::min(lives, MOST_PIPS), radius = style_.pip_radius;
        const int word_w = word.empty() ? 0 : small_text_w(word) + 4;
        // Three full-size pips take 2 * 8 + 2 * 3 = 22 pixels. Without the test for none, zero
        // pips would come to -8 + 6 = -2.
        add(SkerritHud::Chip::Kind::LIVES, word_w + (pips > 0 ? (pips - 1) * style_.pip_spacing + 2 * radius : 0),
            std::string(word), 0, pips);
    }

    std::vector<SkerritHud::Chip> take() { return std::move(chips_); }

private:
    void add(SkerritHud::Chip::Kind kind, int content_w, std::string label, int indent, int count) {
        const Rect box = Rect::at(next_, {content_w + 2 * style_.pad, style_.height});
        next_.x = box.right() + style_.gap;
        chips_.push_back(
            {kind, box, std::move(label), box.origin().moved(style_.pad + indent, style_.text_top), count});
    }

    Point next_;
    const ChipStyle& style_;
    std::vector<SkerritHud::Chip> chips_;
};

void draw_chip(Canvas& canvas, const ChipStyle& style, const SkerritHud::Chip& chip) {
    using enum SkerritHud::Chip::Kind;
    GameArt::draw_plate(canvas, chip.box, style.radius, Theme::FIELD, style.outline);
    canvas.text(chip.label_at, chip.label, Theme::TEXT, Gfx::SMALL);
    const Rect inside = chip.box.inset(style.pad, 0);
    if (chip.kind == LIVES) {
        // The same sum as in add_lives(); if the two differed, the pips would miss the room made
        // for them.
        const int word_w = chip.label.empty() ? 0 : small_text_w(chip.label) + 4, radius = style.pip_radius;
        for (int pip = 0; pip < chip.count; ++pip)
            canvas.circle(inside.left() + word_w + radius + pip * style.pip_spacing, inside.center().y, radius,
                          MOUSE_COLOR);
        return;
    }
    const Icon shape = icon_of(style, chip.kind);
    const Point icon{inside.left() + shape.center, inside.center().y};
    const int r = shape.radius;
    if (chip.kind == SCORE) {
        canvas.circle(icon, r, Theme::ACCENT);
    } else if (chip.kind == CRUMBS) {
        canvas.circle(icon, r, CRUMB_COLOR);
        canvas.pixel(icon.x - 1, icon.y - 1, CRUMB_LIGHT);
    } else {
        canvas.tri(icon.moved(-r, r / 2), icon.moved(r, r / 2), icon.moved(0, -r), CHEESE_COLOR);
        // The compact cheese has a radius of 4 and goes without the dark mark.
        if (r >= 5)
            canvas.fill(icon.x - 1, icon.y, 2, 1, CHEESE_DARK);
    }
}

struct PowerBadge {
    std::string_view word;
    // The field that the badge shows: charges for the boots, turns left for the others.
    int SkerritGame::Powers::*count;
    Color color;
};
// In the order of the badges from the right edge leftward.
constexpr PowerBadge POWER_BADGES[] = {
    {"Jump", &SkerritGame::Powers::boots_charges, BOOTS_COLOR},
    {"Speed", &SkerritGame::Powers::speed_ticks, SPEED_COLOR},
    {"Shield", &SkerritGame::Powers::shield_ticks, SHIELD_COLOR},
    {"Bite", &SkerritGame::Powers::bite_back_ticks, CAT_COLOR},
};

} // namespace

std::vector<SkerritHud::Chip> SkerritHud::chips(Rect row, bool compact, const SkerritGame& game) {
    using enum Chip::Kind;
    const bool words = !compact && row.width() >= ROOM_FOR_WORDS;
    ChipRow chips(row.origin(), style_of(compact));
    chips.add_counter(SCORE, compact ? "" : "Score ", game.score());
    // "Lives" has no space after it, since add_lives() leaves 4 pixels there itself.
    chips.add_lives(words ? "Lives" : "", game.lives());
    chips.add_counter(CRUMBS, words ? "Crumbs " : "", game.board().count(SkerritCell::CRUMB));
    chips.add_counter(CHEESE, words ? "Cheese " : "", game.board().count(SkerritCell::CHEESE));
    return chips.take();
}

void SkerritHud::draw_chips(Canvas& canvas, Rect row, bool compact, const SkerritGame& game) {
    // Layout and drawing must get the same flag, or the icons would not fit the boxes.
    for (const Chip& chip : chips(row, compact, game))
        draw_chip(canvas, style_of(compact), chip);
}

std::vector<SkerritHud::Badge> SkerritHud::power_badges(int right, const SkerritGame::Powers& powers) {
    std::vector<Badge> badges;
    for (const auto& [word, count, color] : POWER_BADGES) {
        if (powers.*count > 0) {
            std::string label = fmt::format("{} {}", word, powers.*count);
            // Starts from an empty strip at the edge. Of the 24 extra pixels, 15 lie before the
            // label, with the dot in them, and 9 after it. From an edge of 300, a label 36 wide
            // gives a badge from 240 to 300, and 235 as the next edge.
            const Rect badge = Rect::at(right, BADGE_TOP, 0, BADGE_H).right_strip(small_text_w(label) + 24);
            badges.push_back({badge, std::move(label), badge.origin().moved(15, 4), color});
            right = badge.left() - BADGE_GAP;
        }
    }
    return badges;
}

int SkerritHud::draw_power_badges(Canvas& canvas, int right, const SkerritGame::Powers& powers) {
    for (const Badge& badge : power_badges(right, powers)) {
        canvas.rrect(badge.box, BADGE_H / 2, Theme::FIELD);
        canvas.circle(badge.box.origin().moved(9, 9), 3, badge.color);
        canvas.text(badge.label_at, badge.label, badge.color, Gfx::SMALL);
        // Takes the same step as power_badges(). With no power left, the edge comes back
        // unchanged.
        right = badge.box.left() - BADGE_GAP;
    }
    return right;
}
