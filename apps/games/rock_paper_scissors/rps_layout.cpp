/*
 * Divides the client area into bands, all in the constructor. The size picks a form, the form
 * picks a row of measures, and the header, moves and reveal are stacked from the top while the
 * button is set from the bottom. The history takes what is left between them, so it is placed last
 * of these.
 */
#include "apps/games/rock_paper_scissors/rps_layout.h"

namespace {

struct Metrics {
    int margin;
    int gap;
    int header_h;
    int move_h;
    int move_gap;
    int reveal_h;
    int history_line_h;
    Size new_button;
    int hint_band_h;
};

// By form. A history line is at least as high as the line of its font.
constexpr Metrics METRICS[] = {
    {4, 2, 13, 30, 4, 15, 15, {108, 22}, 0},
    {10, 6, 34, 38, 6, 26, 15, {120, 26}, 0},
    {16, 10, 58, 58, 10, 46, 16, {150, 32}, 20},
};
constexpr int HINT_H = 14;

// One short side is enough for a smaller form: 500 by 300 is COMPACT because of its height, and
// 250 by 800 is TINY because of its width.
RpsLayout::Form form_for(Size client) {
    if (client.width < 260 || client.height < 170)
        return RpsLayout::Form::TINY;
    return client.width < 420 || client.height < 360 ? RpsLayout::Form::COMPACT : RpsLayout::Form::NORMAL;
}

} // namespace

RpsLayout::RpsLayout(Size client) : form(form_for(client)) {
    // The form's ordinal is the index, so the rows of METRICS must keep the order of the enum.
    const Metrics& metrics = METRICS[ordinal(form)];
    const Rect room = Rect::of(client).inset(metrics.margin);
    // A client 420 wide leaves 388 inside the margins. Less two gaps of 10 that is 368, so each
    // move gets 122 and the 2 pixels over stay unused.
    const int move_w = (room.width() - (Rps::MOVE_COUNT - 1) * metrics.move_gap) / Rps::MOVE_COUNT;

    header = room.top_strip(metrics.header_h);
    moves = {{room.left(), header.bottom() + metrics.gap}, {move_w, metrics.move_h}, metrics.move_gap, Rps::MOVE_COUNT};
    reveal = Rect::at(room.left(), moves.bounds().bottom() + metrics.gap, room.width(), metrics.reveal_h);
    new_button = room.moved(0, -metrics.hint_band_h)
                     .bottom_strip(metrics.new_button.height)
                     .centered({std::min(room.width(), metrics.new_button.width), metrics.new_button.height});
    // In a client 360 high the reveal ends at 198 and the button starts at 292, so the history
    // runs from 208 to 282 and holds four lines of 16.
    history = Rect::between(room.left(), reveal.bottom() + metrics.gap, room.right(), new_button.top() - metrics.gap);
    history_line_h = metrics.history_line_h;
    // Only the normal form lifts the button by a hint band. In the others this strip lies over the
    // button.
    hint = room.bottom_strip(HINT_H);
}

std::optional<int> RpsLayout::control_at(Point point) const {
    return new_button.contains(point) ? FOCUS_NEW : moves.index_at(point);
}
