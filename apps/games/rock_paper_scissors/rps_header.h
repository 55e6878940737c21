#pragma once

#include "apps/games/rock_paper_scissors/rps_layout.h"
#include "apps/games/rock_paper_scissors/rps_match.h"
#include "apps/games/rock_paper_scissors/rps_pen.h"
#include "lib/gfx/canvas.h"

// Paints the window's header: the round, the score in chips, a pill for each round, and the seed.
class RpsHeader {
public:
    RpsHeader(RpsPen& pen, const RpsLayout& layout, const RpsMatch& match)
        : pen_(pen),
          canvas_(pen.canvas()),
          form_(layout.form),
          band_(layout.header),
          match_(match),
          state_(match.state()) {}

    void draw() const;

private:
    void draw_tiny() const;
    void draw_compact() const;
    void draw_normal() const;

    // Chips are set from the right: each answers what is left of the row.
    Rect draw_chip(Rect row, std::string_view name, std::string_view label, Color color) const;
    Rect draw_score_chips(Rect row) const;
    void draw_draws_chip_if_it_fits(Rect row, int taken_to, std::string_view label) const;

    // Answers the x after the last pill.
    int draw_progress_pills(Point origin) const;
    Color progress_pill_color(int index) const;
    void draw_seed(Point place) const;

    RpsPen& pen_;
    Canvas& canvas_;
    RpsLayout::Form form_;
    Rect band_;
    const RpsMatch& match_;
    const RpsState& state_;
};
