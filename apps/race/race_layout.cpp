/*
 * Works out the window's rectangles from the client size alone. The pictures' zoom is settled
 * once, in the constructor; the rest is computed anew at each call. Downwards each part hangs on
 * the one above, from label and picture through stats and result to the source, while the hint is
 * measured from the window's bottom. The bar ends either in Pause and Restart or in the button of
 * keys, never in both.
 */
#include "apps/race/race_layout.h"

#include <algorithm>

#include "lib/desktop/keys_button.h"
#include "lib/ui/cell_grid.h"

using RaceScenes::HEIGHT, RaceScenes::WIDTH;

namespace {

constexpr int BUTTON_TOP = 8, BUTTON_GAP = 6;
constexpr int PICTURE_TOP = RaceLayout::BAR_H + RaceLayout::LABEL_H;
constexpr int SOURCE_GAP = 8, SOURCE_HEADING_H = RaceLayout::SOURCE_LINE_H + 8, FEWEST_SOURCE_ROWS = 3;

} // namespace

// fitting_zoom() reads client_, so client_ has to stay declared before zoom_.
RaceLayout::RaceLayout(Size client) : client_(client), zoom_(fitting_zoom()) {}

std::vector<RaceLayout::PlacedButton> RaceLayout::buttons() const {
    // A bar too narrow for the tabs narrows them, so that each stays whole in the window; one without room for Pause
    // and Restart keeps the room of the button of keys at its end.
    const Rect restart = across(BUTTON_TOP, BUTTON_H).right_strip(BUTTON_W);
    const Rect pause = restart.moved(-BUTTON_W - BUTTON_GAP, 0);
    // With three tabs the bound is 16 + 3 * 110 = 346, and pause.left() is the width less 190, so
    // the pair appears from a width of 536 on.
    const bool both = pause.left() >= MARGIN + RaceScenes::COUNT * (TAB_W + BUTTON_GAP);
    const int end = both ? 0 : KeysButton::width() + BUTTON_GAP;
    const int room = (client_.width - 2 * MARGIN - end - (RaceScenes::COUNT - 1) * BUTTON_GAP) / RaceScenes::COUNT;
    const CellGrid tabs{{MARGIN, BUTTON_TOP}, {std::clamp(room, 0, TAB_W), BUTTON_H}, BUTTON_GAP, RaceScenes::COUNT};
    std::vector<PlacedButton> placed;
    for (int tab = 0; tab < tabs.count(); ++tab)
        placed.push_back({static_cast<RaceButton>(tab), tabs.rect(tab)});
    if (both)
        placed.insert(placed.end(), {{RaceButton::PAUSE, pause}, {RaceButton::RESTART, restart}});
    return placed;
}

Rect RaceLayout::keys() const {
    const bool both =
        std::ranges::any_of(buttons(), [](const PlacedButton& placed) { return placed.button == RaceButton::PAUSE; });
    return both ? Rect() : across(BUTTON_TOP, BUTTON_H).right_strip(KeysButton::width());
}

std::optional<RaceButton> RaceLayout::button_at(Point point) const {
    for (const auto& [button, box] : buttons())
        if (box.contains(point))
            return button;
    return std::nullopt;
}

Rect RaceLayout::label(Side side) const {
    // At a width of 1000 a lane is 476 wide: the lanes start at 16 and 508, and the second ends
    // one margin before the edge.
    return Rect::at(MARGIN + ordinal(side) * (lane_w() + MARGIN), BAR_H, lane_w(), LABEL_H);
}

Rect RaceLayout::picture(Side side) const {
    return Rect::at(label(side).left(), PICTURE_TOP, WIDTH * zoom_, HEIGHT * zoom_);
}

Rect RaceLayout::stats(Side side) const {
    return Rect::at(label(side).left(), picture(side).bottom(), lane_w(), STATS_H);
}

Rect RaceLayout::result() const {
    const Rect shown = whole_result().intersection(Rect::of(client_));
    return shown.height() >= RESULT_LINE_H ? shown : Rect();
}

int RaceLayout::source_rows() const {
    // The answer is 1 even where nothing fits; source_shown() decides whether the pane is drawn.
    return std::max((client_.height - source_top() - HINT_H - SOURCE_HEADING_H) / SOURCE_LINE_H, 1);
}

bool RaceLayout::source_shown() const {
    return source_rows() >= FEWEST_SOURCE_ROWS;
}

Rect RaceLayout::source() const {
    return across(source_top(), SOURCE_HEADING_H + source_rows() * SOURCE_LINE_H);
}

Rect RaceLayout::hint() const {
    const Rect hint = across(client_.height - HINT_H, HINT_H);
    return hint.top() >= whole_result().bottom() ? hint : Rect();
}

int RaceLayout::lane_w() const {
    return floor_div(client_.width - 3 * MARGIN, 2);
}

// A picture at its own size comes before the source, and the source before a larger picture.
int RaceLayout::fitting_zoom() const {
    const int room = client_.height - PICTURE_TOP - STATS_H - RESULT_H - HINT_H;
    // The source can hold the zoom down to 1 but not to 0; only a lack of width or of room does
    // that. At a height of 604 the room is 368, of which 258 count towards a larger picture.
    const int with_source = std::clamp((room - SOURCE_ROOM) / HEIGHT, 1, MAX_ZOOM);
    return std::max(std::min({lane_w() / WIDTH, room / HEIGHT, with_source}), 0);
}

Rect RaceLayout::across(int top, int height) const {
    return Rect::between(MARGIN, top, client_.width - MARGIN, top + height);
}

Rect RaceLayout::whole_result() const {
    return across(stats(Side::COMPILED).bottom(), RESULT_H);
}

int RaceLayout::source_top() const {
    return whole_result().bottom() + SOURCE_GAP;
}
