/*
 * Draws an X as two crossing strokes, or an O as a disc with a smaller one on top.
 */
#include "apps/games/tic_tac_toe/tic_tac_toe_art.h"

#include "apps/games/shell/game_art.h"

void TicTacToeArt::mark(Canvas& canvas, TicTacToeRound::Mark mark, Point center, Look look) {
    const int half = look.half, thickness = half <= 3 ? 1 : std::max(half / 4, 2);
    const Color color = Gfx::alpha(mark_color(mark), look.alpha);
    if (mark == TicTacToeRound::Mark::X) {
        for (const Point arm : {Point{half, half}, Point{-half, half}})
            GameArt::thick_stroke(canvas, center - arm, center + arm, thickness, color);
    } else {
        canvas.circle(center, half, color);
        // Covers the middle, so look.fill has to match the background. Half 20 leaves a ring 5
        // thick.
        canvas.circle(center, half - thickness, look.fill);
    }
}
