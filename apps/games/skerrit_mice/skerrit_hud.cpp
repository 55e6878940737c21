#include "apps/games/skerrit_mice/skerrit_hud.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"
#include "apps/games/skerrit_mice/skerrit_palette.h"
#include "lib/gfx/theme.h"

using namespace SkerritPalette;

namespace {

constexpr int ROOM_FOR_WORDS = 330, MOST_PIPS = 5;
constexpr int BADGE_TOP = 37, BADGE_H = 19, BADGE_GAP = 5;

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

// Sets chips one after the other.
class ChipRow {
public:
    ChipRow(Canvas& canvas, Point start, const ChipStyle& style) : canvas_(canvas), next_(start), style_(style) {}

    void add_score(std::string_view word, int score) {
        canvas_.circle(add_counter(style_.score, word, score), style_.score.radius, Theme::ACCENT);
    }

    void add_lives(std::string_view word, int lives) {
        const int pips = std::min(lives, MOST_PIPS), radius = style_.pip_radius;
        const int word_w = word.empty() ? 0 : small_text_w(word) + 4;
        const Rect inside = add_box(word_w + (pips > 0 ? (pips - 1) * style_.pip_spacing + 2 * radius : 0));
        draw_label(inside, 0, word);
        for (int pip = 0; pip < pips; ++pip)
            canvas_.circle(inside.left() + word_w + radius + pip * style_.pip_spacing, inside.center().y, radius,
                           MOUSE_COLOR);
    }

    void add_crumbs(std::string_view word, int crumbs) {
        const Point icon = add_counter(style_.crumb, word, crumbs);
        canvas_.circle(icon, style_.crumb.radius, CRUMB_COLOR);
        canvas_.pixel(icon.x - 1, icon.y - 1, CRUMB_LIGHT);
    }

    void add_cheese(std::string_view word, int cheese) {
        const Point icon = add_counter(style_.cheese, word, cheese);
        const int r = style_.cheese.radius;
        canvas_.tri(icon.moved(-r, r / 2), icon.moved(r, r / 2), icon.moved(0, -r), CHEESE_COLOR);
        if (r >= 5)
            canvas_.fill(icon.x - 1, icon.y, 2, 1, CHEESE_DARK);
    }

private:
    // Answers the room between its paddings.
    Rect add_box(int content_w) {
        const Rect box = Rect::at(next_, {content_w + 2 * style_.pad, style_.height});
        GameArt::draw_plate(canvas_, box, style_.radius, Theme::FIELD, style_.outline);
        next_.x = box.right() + style_.gap;
        return box.inset(style_.pad, 0);
    }

    // Answers the centre of its icon, which is yet to be drawn.
    Point add_counter(Icon icon, std::string_view word, int count) {
        const std::string label = fmt::format("{}{}", word, count);
        const Rect inside = add_box(icon.width + small_text_w(label));
        draw_label(inside, icon.width, label);
        return {inside.left() + icon.center, inside.center().y};
    }

    void draw_label(Rect inside, int indent, std::string_view label) {
        canvas_.text(inside.origin().moved(indent, style_.text_top), label, Theme::TEXT, Gfx::SMALL);
    }

    Canvas& canvas_;
    Point next_;
    const ChipStyle& style_;
};

struct PowerBadge {
    std::string_view word;
    int SkerritGame::Powers::*count;
    Color color;
};
constexpr PowerBadge POWER_BADGES[] = {
    {"Jump", &SkerritGame::Powers::boots_charges, BOOTS_COLOR},
    {"Speed", &SkerritGame::Powers::speed_ticks, SPEED_COLOR},
    {"Shield", &SkerritGame::Powers::shield_ticks, SHIELD_COLOR},
    {"Bite", &SkerritGame::Powers::bite_back_ticks, CAT_COLOR},
};

int draw_power_badge(Canvas& canvas, int right, std::string_view label, Color color) {
    const Rect badge = Rect::at(right, BADGE_TOP, 0, BADGE_H).right_strip(small_text_w(label) + 24);
    canvas.rrect(badge, BADGE_H / 2, Theme::FIELD);
    canvas.circle(badge.origin().moved(9, 9), 3, color);
    canvas.text(badge.origin().moved(15, 4), label, color, Gfx::SMALL);
    return badge.left() - BADGE_GAP;
}

} // namespace

void SkerritHud::draw_chips(Canvas& canvas, Rect row, bool compact, const SkerritGame& game) {
    const bool words = !compact && row.width() >= ROOM_FOR_WORDS;
    ChipRow chips(canvas, row.origin(), compact ? COMPACT : FULL_SIZE);
    chips.add_score(compact ? "" : "Score ", game.score());
    chips.add_lives(words ? "Lives" : "", game.lives());
    chips.add_crumbs(words ? "Crumbs " : "", game.board().count(SkerritCell::CRUMB));
    chips.add_cheese(words ? "Cheese " : "", game.board().count(SkerritCell::CHEESE));
}

int SkerritHud::draw_power_badges(Canvas& canvas, int right, const SkerritGame::Powers& powers) {
    for (const auto& [word, count, color] : POWER_BADGES)
        if (powers.*count > 0)
            right = draw_power_badge(canvas, right, fmt::format("{} {}", word, powers.*count), color);
    return right;
}
