/*
 * Works out the window's rectangles afresh at each call from the size, the focus and whether a map
 * is offered, so nothing has to be refreshed after one of these changes. The panes lie between the
 * two strips, and the buttons fill the summary strip from the right. The texts take what the
 * buttons leave.
 */
#include "apps/xray/xray_layout.h"

#include "apps/xray/xray_listing.h"
#include "lib/desktop/keys_button.h"
#include "lib/gfx/canvas.h"

namespace {

constexpr int BUTTON_MARGIN = 10, BUTTON_GAP = 8, TEXT_MARGIN = 12, FACTS_Y = 38;

Rect button(int right, int width) {
    return Rect::at(right - width, 0, width, XrayLayout::SUMMARY_H).inset(0, BUTTON_GAP);
}

} // namespace

Rect XrayLayout::panes() const {
    // At least one row high, so list_rows() is never 0, even in a window lower than its two
    // strips.
    return Rect::at(0, SUMMARY_H, size.width, std::max(size.height - SUMMARY_H - STATUS_H, ROW_H));
}

Rect XrayLayout::pane(XrayPane which) const {
    const Rect all = panes();
    if (narrow())
        return which == focus ? all : all.with_width(0);
    // A width of 1000 gives 190, 240 and 570. At 520 both minimums apply: 130, 150 and 240.
    const int class_w = std::clamp(size.width * 19 / 100, 130, 210);
    const int member_w = std::clamp(size.width * 24 / 100, 150, 260);
    const int edges[] = {0, class_w, class_w + member_w, size.width};
    return Rect::between(edges[ordinal(which)], all.top(), edges[ordinal(which) + 1], all.bottom());
}

XrayPane XrayLayout::pane_at(int x) const {
    // Only x decides, so the panes' top line stands in for y. A hidden pane has no width and
    // cannot match.
    for (const XrayPane which : {XrayPane::CLASSES, XrayPane::MEMBERS})
        if (pane(which).contains(x, SUMMARY_H))
            return which;
    return XrayPane::LISTING;
}

Rect XrayLayout::listing() const {
    const Rect whole = pane(XrayPane::LISTING);
    return whole.moved(0, TITLE_H).with_height(std::max(whole.height() - TITLE_H, XrayListing::LINE_H));
}

Rect XrayLayout::map_button() const {
    return map_shown ? button(size.width - BUTTON_MARGIN, MAP_BTN_W) : Rect();
}

Rect XrayLayout::sort_button() const {
    const int taken = map_shown ? MAP_BTN_W + BUTTON_GAP : 0;
    // Needs 224 pixels, or 294 beside the map button.
    return size.width >= 2 * SORT_W + taken ? button(size.width - BUTTON_MARGIN - taken, SORT_W) : Rect();
}

Rect XrayLayout::keys_button() const {
    const int taken = map_shown ? MAP_BTN_W + BUTTON_GAP : 0;
    const bool fits = sort_button().empty() && size.width >= 2 * KeysButton::width() + taken;
    return fits ? button(size.width - BUTTON_MARGIN - taken, KeysButton::width()) : Rect();
}

Rect XrayLayout::summary_text(bool list_mode) const {
    int right = size.width;
    // Runs from right to left, so the last button that is not empty sets the limit.
    for (const Rect button : {map_button(), list_mode ? sort_button() : Rect(), list_mode ? keys_button() : Rect()})
        if (!button.empty())
            right = button.left();
    return Rect::at(TEXT_MARGIN, 13, std::max(right - 2 * TEXT_MARGIN, 1), Canvas::font_h(Gfx::UI));
}

Rect XrayLayout::status_text() const {
    return Rect::at(TEXT_MARGIN, status().top() + 6, std::max(size.width - 2 * TEXT_MARGIN, 1),
                    Canvas::font_h(Gfx::SMALL));
}

Rect XrayLayout::listing_facts() const {
    const Rect whole = pane(XrayPane::LISTING);
    const Rect facts = Rect::at(whole.left() + XrayListing::PAD, whole.top() + FACTS_Y,
                                whole.width() - 2 * XrayListing::PAD, Canvas::font_h(Gfx::SMALL));
    return whole.contains(facts) ? facts : Rect();
}
