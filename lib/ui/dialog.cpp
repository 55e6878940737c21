/*
 * Lays out a panel of text and buttons over a window, then draws it, finds the button at a point
 * and reports its boxes. The constructor tries one arrangement after another through place(), from
 * the roomiest to one that cuts text, and stops at the first that fits. That leaves the panel, the
 * placed texts and the button boxes in members, which the other methods only read.
 */
#include "lib/ui/dialog.h"

#include <algorithm>

#include <fmt/core.h>

namespace {

constexpr int RADIUS = 12, SHADOW_SIZE = 20, SHADOW_ALPHA = 140;
constexpr int BUTTON_W = 96, BUTTON_GAP = 8, LABEL_PAD = 12;
constexpr Color VEIL = 0x80000000, RIM = 0x30FFFFFF;

// A panel that has to fit a small window comes closer to its edges and to its own content.
constexpr Dialog::Spacing ROOMY{.margin = 8, .pad = 20, .below = 18, .button_h = 34, .text_gap = 12},
    TIGHT{.margin = 4, .pad = 10, .below = 8, .button_h = 28, .text_gap = 6};

// One row of text as the dialog sets it, with the room that follows it before the next row.
struct Row {
    std::string text;
    // Points into the dialog's own content_.lines, which outlives these rows.
    const Dialog::Line* line;
    int advance;
};

} // namespace

// The pointers are taken from content_, not from the parameter, whose content has been moved away
// by then.
Dialog::Dialog(Content content, Size window, Rect corner) : content_(std::move(content)), corner_(corner) {
    std::vector<const Line*> all, kept;
    for (const Line& line : content_.lines) {
        all.push_back(&line);
        if (!line.may_go)
            kept.push_back(&line);
    }
    for (const Spacing& spacing : {ROOMY, TIGHT})
        if (place(window, spacing, all, false))
            return;
    // Lines that may go leave from the last one up, until the rest fits; then the rows that are left are cut.
    for (size_t count = all.size(); count-- > 0;) {
        // Of the lines A, B, C and D, where B and D may go, D leaves first and A, B, C are tried;
        // then B leaves and A, C are tried. Erasing at count does not shift the lines before it,
        // which are still to be visited.
        if (!all[count]->may_go)
            continue;
        all.erase(all.begin() + static_cast<std::ptrdiff_t>(count));
        if (place(window, TIGHT, all, false))
            return;
    }
    place(window, TIGHT, kept, true);
}

std::vector<std::string> Dialog::rows_of(const Line& line, int room) const {
    if (!line.wraps)
        return {UI::ellipsis(line.text, room, line.font)};
    std::vector<std::string> rows = UI::wrap_to(line.text, room, line.font);
    for (std::string& row : rows)
        row = UI::ellipsis(row, room, line.font); // a word wider than the panel
    return rows;
}

// Rows that are cut to the room left always find their place, the last one kept ending in an ellipsis.
bool Dialog::place(Size window, const Spacing& spacing, const std::vector<const Line*>& lines, bool cut) {
    const int pad = spacing.pad, button_h = spacing.button_h;
    // In a window 300 wide, a roomy panel that asks for 360 gets 300 - 16 = 284, which leaves 244
    // inside its padding.
    const int width = std::min(content_.size.width, window.width - 2 * spacing.margin), inner = width - 2 * pad;
    // Cut rows make room under the panel for the corner that it leaves free.
    const int most_h = window.height - 2 * spacing.margin - (cut ? corner_.height() : 0);

    const int count = static_cast<int>(content_.buttons.size());
    int widest = 0;
    for (const Button& button : content_.buttons)
        widest = std::max(widest, Canvas::text_w(button.label) + 2 * LABEL_PAD);
    // Buttons stand side by side only if an equal share of the width holds the widest label. With
    // 244 inside, three buttons get (244 - 16) / 3 = 76 each; a label 60 wide needs 84, so they
    // are stacked instead, 3 * 34 + 2 * 8 = 118 high when roomy. The test of count avoids a
    // division by zero.
    const int beside_w = count ? std::min(BUTTON_W, (inner - (count - 1) * BUTTON_GAP) / count) : 0;
    const bool beside = beside_w >= widest;
    const int buttons_h = beside ? button_h : count * button_h + (count - 1) * BUTTON_GAP;

    std::vector<Row> rows;
    for (const Line* line : lines) {
        const std::vector<std::string> texts = rows_of(*line, inner);
        for (size_t index = 0; index < texts.size(); ++index) {
            // Rows wrapped from one line follow each other at the font's height; the line's own
            // advance applies after its last row.
            const int advance = index + 1 < texts.size() ? Gfx::line_height(line->font)
                                                         : std::max(line->advance, Gfx::line_height(line->font));
            rows.push_back({texts[index], line, advance});
        }
    }
    // The last row counts without the room after it: two rows that advance by 20 in a font 16 high
    // take 36, not 40.
    const auto text_h = [&] {
        int height = 0;
        for (size_t index = 0; index < rows.size(); ++index)
            height += index + 1 < rows.size() ? rows[index].advance : Gfx::line_height(rows[index].line->font);
        return height;
    };
    // Measures the rows afresh at each call, so the loop that drops rows sees the height shrink.
    const auto needed = [&] {
        return pad + text_h() + (rows.empty() ? 0 : spacing.text_gap) + buttons_h + spacing.below;
    };
    if (cut) {
        // Noted before the loop, since afterwards the height no longer tells that rows were
        // dropped.
        const bool shortened = needed() > most_h && !rows.empty();
        while (needed() > most_h && !rows.empty())
            rows.pop_back();
        if (shortened && !rows.empty()) {
            Row& last = rows.back();
            last.text = UI::ellipsis(last.text + std::string(UI::ELLIPSIS), inner, last.line->font);
        }
    } else if (needed() > most_h) {
        return false;
    }

    // The panel takes the height asked for, within the window's limit: 200 asked, 150 needed and
    // 180 allowed give 180. It passes the limit only in a cut layout that is too high even without
    // text.
    const int height = std::min(std::max(content_.size.height, needed()), std::max(most_h, needed()));
    box_ = Rect::of(window).centered({width, height});
    // A panel over the corner that it leaves free moves up out of it, or else to its left.
    if (box_.intersects(corner_)) {
        // The panel's bottom is brought to the corner's top, and never moved down: with that top
        // at 200 and a height of 150, a panel at 80 moves up by 30. If neither way leaves the
        // margin, an uncut layout is refused, while a cut one stays where it is.
        if (const int top = corner_.top() - height; top >= spacing.margin)
            box_ = box_.moved(0, std::min(0, top - box_.top()));
        else if (const int left = corner_.left() - width; left >= spacing.margin)
            box_ = box_.moved(std::min(0, left - box_.left()), 0);
        else if (!cut)
            return false;
    }
    texts_.clear();
    int top = box_.top() + pad;
    for (size_t index = 0; index < rows.size(); ++index) {
        const Row& row = rows[index];
        texts_.push_back({.name = fmt::format("{} line {}", content_.name, index),
                          .corner = {box_.left() + pad, top},
                          .text = row.text,
                          .color = row.line->color,
                          .font = row.line->font});
        top += row.advance;
    }
    buttons_.clear();
    // Buttons are placed from the bottom edge, so any height beyond what is needed falls between
    // the text and them.
    const int buttons_top = box_.bottom() - spacing.below - buttons_h;
    for (int index = 0; index < count; ++index)
        buttons_.push_back(
            beside ? Rect::at(box_.right() - pad - (count - index) * beside_w - (count - index - 1) * BUTTON_GAP,
                              buttons_top, beside_w, button_h)
                   : Rect::at(box_.left() + pad, buttons_top + index * (button_h + BUTTON_GAP), inner, button_h));
    return true;
}

// The index also serves for content_.buttons, as the boxes were made in that order.
std::optional<int> Dialog::button_at(Point point) const {
    for (int index = 0; index < static_cast<int>(buttons_.size()); ++index)
        if (buttons_[index].contains(point))
            return index;
    return std::nullopt;
}

void Dialog::draw(Canvas& canvas, std::optional<int> hot) const {
    // The veil goes on first, so that it dims what the canvas already shows but not the panel.
    canvas.fill(canvas.bounds(), VEIL);
    canvas.shadow(box_, RADIUS, SHADOW_SIZE, SHADOW_ALPHA);
    canvas.rrect(box_, RADIUS, Theme::PANEL);
    canvas.rrect_line(box_, RADIUS, RIM);
    for (const UI::PlacedText& text : texts_)
        text.draw(canvas);
    for (int index = 0; index < static_cast<int>(buttons_.size()); ++index) {
        const Button& button = content_.buttons[index];
        // With no hot button the optional is empty and equals no index, so none is lit.
        canvas.button(buttons_[index], button.label, {.hot = hot == index, .primary = button.primary});
    }
}

std::vector<LayoutBox> Dialog::boxes() const {
    using enum LayoutBox::Kind;
    std::vector<LayoutBox> boxes{{POPUP, content_.name, box_}};
    for (const UI::PlacedText& text : texts_)
        boxes.push_back({.kind = TEXT,
                         .name = text.name,
                         .rect = text.box(),
                         .text = text.text,
                         .font = text.font,
                         .owner = content_.name});
    for (int index = 0; index < static_cast<int>(buttons_.size()); ++index)
        boxes.push_back({.kind = CONTROL,
                         .name = content_.buttons[index].name,
                         .rect = buttons_[index],
                         .text = content_.buttons[index].label,
                         .owner = content_.name});
    return boxes;
}
