/*
 * Draws the band above the game in one of three forms: the round, a pill for each round, the score
 * and, except in the tiny form, the seed with the phase. Chips are laid from the right, each
 * handing the rest of its row to the next. The round's text and the pills start at the left and
 * return their right end, which tells what follows how much room is taken.
 */
#include "apps/games/rock_paper_scissors/rps_header.h"

#include <fmt/core.h>

#include "apps/games/rock_paper_scissors/rps_art.h"
#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

namespace {

struct Style {
    int chip_pad; // on both sides together
    int chip_radius;
    int chip_gap;
    Size pill;
    int pill_gap;
};

// By form.
constexpr Style STYLES[] = {{8, 4, 2, {5, 4}, 2}, {16, 8, 4, {14, 6}, 5}, {16, 10, 6, {18, 8}, 5}};
constexpr std::string_view PHASE_WORDS[] = {"idle", "playing", "match over"};

// Serves both the fit test and the drawing, so a chip that passes the test is drawn at the width
// that was tested.
int chip_w(std::string_view label, RpsLayout::Form form) {
    return Canvas::text_w(label, Gfx::SMALL) + STYLES[ordinal(form)].chip_pad;
}

} // namespace

void RpsHeader::draw() const {
    switch (form_) {
    case RpsLayout::Form::TINY: return draw_tiny();
    case RpsLayout::Form::COMPACT: return draw_compact();
    case RpsLayout::Form::NORMAL: return draw_normal();
    }
}

void RpsHeader::draw_tiny() const {
    const Rect row = band_.moved(0, -1).with_height(12);
    const int text_end =
        pen_.text("round", row.origin(), fmt::format("R{}/{}", state_.round, state_.rounds), Theme::TEXT, Gfx::SMALL);
    const int pills_end = draw_progress_pills({text_end + 5, band_.top() + 4});
    // Wins and losses are drawn first and without a test; the draws chip gets only the room
    // between them and the pills.
    draw_draws_chip_if_it_fits(draw_score_chips(row), pills_end + 5, fmt::format("D{}", state_.score.draws));
}

void RpsHeader::draw_compact() const {
    const int text_end = pen_.text("round", band_.origin(), fmt::format("Round {}/{}", state_.round, state_.rounds),
                                   Theme::TEXT, Gfx::BOLD);
    const Rect row = band_.moved(0, -1).with_height(16);
    draw_draws_chip_if_it_fits(draw_score_chips(row), text_end + 4, fmt::format("D {}", state_.score.draws));
    draw_seed({draw_progress_pills(band_.origin().moved(0, 20)) + 8, band_.top() + 17});
}

void RpsHeader::draw_normal() const {
    pen_.text("round", band_.origin(), fmt::format("Round {} of {}", state_.round, state_.rounds), Theme::TEXT,
              Gfx::TITLE);
    const Rect row = band_.moved(0, 4).with_height(20);
    // Here the draws chip comes first and untested, so it stands at the far right, with the losses
    // and then the wins to its left.
    draw_score_chips(draw_chip(row, "draws", fmt::format("Draws {}", state_.score.draws), Theme::DIM));
    draw_seed({draw_progress_pills(band_.origin().moved(0, 34)) + 10, band_.top() + 29});
}

// Returns what is left of the row. With a padding of 16 and a gap of 4, a label 30 wide makes a
// chip of 46, and a row of 200 leaves 150.
Rect RpsHeader::draw_chip(Rect row, std::string_view name, std::string_view label, Color color) const {
    const Style& style = STYLES[ordinal(form_)];
    const Rect chip = row.right_strip(chip_w(label, form_));
    GameArt::draw_plate(canvas_, chip, style.chip_radius, Gfx::mix(Theme::PANEL, color, 0.26),
                        Gfx::mix(Theme::BORDER, color, 0.55));
    pen_.text_center(std::string(name), chip, label, Theme::TEXT, Gfx::SMALL);
    return row.inset(0, 0, chip.width() + style.chip_gap, 0);
}

Rect RpsHeader::draw_score_chips(Rect row) const {
    const Rect rest = draw_chip(row, "losses", fmt::format("AI {}", state_.score.losses), Theme::ORANGE);
    return draw_chip(rest, "wins", fmt::format("You {}", state_.score.wins), Theme::GREEN);
}

void RpsHeader::draw_draws_chip_if_it_fits(Rect row, int taken_to, std::string_view label) const {
    // A chip may just touch the limit: one 40 wide in a row ending at 200 fits if the place is
    // taken to 160, but not to 161.
    if (row.right() - chip_w(label, form_) >= taken_to)
        draw_chip(row, "draws", label, Theme::DIM);
}

int RpsHeader::draw_progress_pills(Point origin) const {
    const Style& style = STYLES[ordinal(form_)];
    // There is a pill for every round, played or not, so the row keeps its width as the match goes
    // on.
    const CellGrid pills{origin, style.pill, style.pill_gap, state_.rounds};
    for (int index = 0; index < pills.count(); ++index)
        canvas_.rrect(pills.rect(index), style.pill.height / 2, progress_pill_color(index));
    return pills.bounds().right();
}

// After two played rounds, pills 0 and 1 show their outcomes, pill 2 is blue for the round at hand
// and the others are plain. Once every round is played, no index equals the count and none is
// blue.
Color RpsHeader::progress_pill_color(int index) const {
    const int played = count_of(match_.played());
    if (index < played)
        return RpsArt::color_of(match_.played()[index].outcome);
    return index == played ? Theme::BLUE : Theme::BORDER;
}

void RpsHeader::draw_seed(Point place) const {
    pen_.text_fit("seed", place, fmt::format("Seed {}  •  {}", state_.seed, PHASE_WORDS[ordinal(state_.phase)]),
                  band_.right() - place.x, Theme::DIM, Gfx::SMALL);
}
