#pragma once

#include "apps/games/checkers/checkers_art.h"
#include "apps/games/checkers/checkers_game.h"
#include "apps/games/checkers/checkers_layout.h"
#include "lib/desktop/app.h"

// Paints the draughts window: the status, the board with the hop under way, and the footer.
class CheckersPainter {
public:
    // The pulse is the brightness of the capture notice, in percent.
    CheckersPainter(Canvas& canvas, const CheckersGame& game, BoardHit hot, int pulse);

    void draw() const;
    // The status, the lines of the header and the footer, and the buttons with their labels, as drawn.
    static std::vector<App::LayoutBox> text_boxes(const CheckersGame& game, const CheckersLayout& layout);

private:
    void draw_header() const;
    void draw_status(Rect line, FontId font) const;
    void draw_notice_banner(Rect text) const;
    Color status_color() const;

    void draw_board() const;
    void draw_square(int square) const;
    Color square_color(int square) const;
    void draw_hints() const;
    void draw_animation(const CheckersAnimation& animation) const;

    void draw_footer() const;

    Canvas& canvas_;
    const CheckersGame& game_;
    BoardHit hot_;
    int pulse_;
    CheckersLayout layout_;
    CheckersArt art_;
    CheckersMoves destinations_;
};
