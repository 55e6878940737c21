/*
 * Paints the window for browsing a kernel's classes and methods, and can also report where each
 * text and control would go. The draw methods use the canvas, while small const methods work out
 * the texts and their corners from the browser, its layout and the totals. Both the draw methods
 * and boxes() take their lines from those const methods, so what is reported matches what is
 * painted. A painter built without a canvas has a null canvas_, so boxes() and what it calls must
 * stay off it. Later drawing covers earlier drawing, so backgrounds come first.
 */
#include "apps/xray/xray_painter.h"

#include <fmt/core.h>

#include "apps/xray/xray_map.h"
#include "lib/ui/ui.h"

using enum XrayPane;

namespace {

constexpr std::string_view NO_DATA = "This kernel was built without the X-ray data.";
constexpr std::string_view HINT = "Tab or ← →: pane   ↑ ↓ PgUp PgDn Home End: move   S: sort by size or name";
constexpr std::string_view MAP_HINT =
    "M: list   arrows: pan   +/-: zoom   F: focus   Home: fit   click: select   Enter: open";

} // namespace

void XrayPainter::draw_list_mode() {
    canvas_->clear(Theme::WINDOW);
    // Without data only the message is shown. The return comes before anything below asks the
    // browser for its lists or the chosen class.
    if (!browser_.has_data()) {
        canvas_->text_center(Rect::of(layout_.size), NO_DATA, Theme::DIM);
        return;
    }
    draw_summary(map_label(false), true);
    draw_list(CLASSES, browser_.class_list(), &XrayPainter::class_row);
    draw_list(MEMBERS, browser_.member_list(), &XrayPainter::member_row);
    draw_listing();
    draw_status(hint_line(false));
}

void XrayPainter::draw_map_mode(XrayMap& map) {
    draw_summary(map_label(true), false);
    map.draw(*canvas_);
    draw_status(hint_line(true));
}

void XrayPainter::draw_summary(std::string_view button_label, bool list_mode) {
    const Rect strip = layout_.summary();
    canvas_->fill(strip, Theme::PANEL);
    // Painted after the fill, which covers this lowest row of the strip too.
    canvas_->fill(strip.bottom_strip(1), Theme::BORDER);

    // An empty box stands for a button that is not shown, so callers pass one instead of testing
    // first.
    const auto draw_button = [&](Rect box, std::string_view label) {
        if (!box.empty())
            canvas_->button(box, label);
    };
    draw_button(layout_.map_button(), button_label);
    // Only list mode has a sort button. The room for the summary text depends on the mode as well,
    // so summary_line gets the same flag.
    draw_button(list_mode ? layout_.sort_button() : Rect(), sort_label());
    const Line text = summary_line(list_mode);
    canvas_->text(text.corner, text.text, Theme::TEXT, text.font);
}

void XrayPainter::draw_status(const Line& hint) {
    canvas_->fill(layout_.status(), Theme::PANEL);
    canvas_->text(hint.corner, hint.text, Theme::DIM, hint.font);
}

void XrayPainter::draw_pane(XrayPane pane) {
    const Rect area = layout_.pane(pane);
    // The listing gets no background of its own and stays on the window colour that draw_list_mode
    // cleared to.
    if (pane != LISTING) {
        canvas_->fill(area, Theme::FIELD);
        canvas_->fill(area.right_strip(1), Theme::BORDER);
    }
    // The focus mark is two pixels high and starts one pixel above the pane: for a pane whose top
    // is 40 it covers rows 39 and 40. Whatever lies above must therefore be painted before the
    // pane.
    if (pane == layout_.focus)
        canvas_->fill(area.moved(0, -1).top_strip(2), UI::FOCUS);
}

// Classes and members share this loop; row_at is the method that makes the row for a position.
// boxes() walks the rows in the same way, so a change to the walk belongs in both.
void XrayPainter::draw_list(XrayPane pane, const XrayList& list, Row (XrayPainter::*row_at)(int) const) {
    const Rect area = layout_.pane(pane);
    if (area.empty())
        return;
    draw_pane(pane);
    // One past the last visible row. With scroll 10, room for 20 rows and 25 entries it is 25, so
    // rows 10 to 24 are drawn.
    const int end = std::min(list.scroll() + layout_.list_rows(), list.size());
    Rect box = area.top_strip(XrayLayout::ROW_H);
    for (int position = list.scroll(); position < end; ++position, box = box.moved(0, box.height())) {
        // The highlight goes under the row's text, so it is drawn first. The pick stays visible in
        // a pane without focus, in the border colour.
        if (position == list.pick())
            canvas_->rrect(box.inset(3, 1, 4, 1), 6, pane == layout_.focus ? Theme::SELECTION : Theme::BORDER);
        draw_row(box, (this->*row_at)(position));
    }
    UI::scrollbar(*canvas_, area, list.scroll(), layout_.list_rows(), list.size());
}

void XrayPainter::draw_row(Rect box, const Row& row) {
    const auto [label, detail] = row_lines(box, row);
    canvas_->text(detail.corner, detail.text, Theme::DIM, detail.font);
    canvas_->text(label.corner, label.text, Theme::TEXT, label.font);
    // The dot spans 6 to 12 pixels from the row's left edge, clear of the label, which starts at
    // 18.
    if (row.untyped)
        canvas_->circle(box.origin().moved(9, 12), 3, XrayListing::UNTYPED_COLOR);
}

void XrayPainter::draw_listing() {
    const Rect area = layout_.pane(LISTING);
    if (area.empty())
        return;
    draw_pane(LISTING);
    browser_.listing().draw(*canvas_, layout_.listing(), browser_.listing_scroll());

    // Kept in a variable to the end of the method, so that both the title and the facts are drawn
    // while it lives. The title needs it because, unlike the other lines, it is not shortened to
    // fit.
    const auto clip = canvas_->clipped(area.top_strip(XrayLayout::TITLE_H));
    canvas_->text(listing_title_corner(), listing_title(), Theme::TEXT, Gfx::TITLE);
    if (!layout_.listing_facts().empty()) {
        const Line facts = facts_line();
        canvas_->text(facts.corner, facts.text, Theme::DIM, facts.font);
    }
}

// Names the order in force, whereas map_label names the mode the window is not in.
std::string_view XrayPainter::sort_label() const {
    return browser_.order() == XrayList::Order::SIZE ? "Sort: size" : "Sort: name";
}

XrayPainter::Line XrayPainter::summary_line(bool list_mode) const {
    const Rect text = layout_.summary_text(list_mode);
    return {text.origin(), UI::ellipsis(summary(), text.width()), Gfx::UI};
}

XrayPainter::Line XrayPainter::hint_line(bool map_mode) const {
    const Rect text = layout_.status_text();
    return {text.origin(), UI::ellipsis(map_mode ? MAP_HINT : HINT, text.width(), Gfx::SMALL), Gfx::SMALL};
}

// The detail is measured first and never shortened; the label gets what is left. In a row 300 wide
// with a detail of 50, the label runs from 18 to at most 228 and the detail from 236 to 286, which
// keeps a gap of 8.
std::pair<XrayPainter::Line, XrayPainter::Line> XrayPainter::row_lines(Rect box, const Row& row) const {
    const int detail_w = Canvas::text_w(row.detail, Gfx::SMALL);
    return {{box.origin().moved(18, 3), UI::ellipsis(row.label, box.width() - 40 - detail_w), Gfx::UI},
            {{box.right() - 14 - detail_w, box.top() + 5}, row.detail, Gfx::SMALL}};
}

Point XrayPainter::listing_title_corner() const {
    return layout_.pane(LISTING).origin().moved(XrayListing::PAD, 8);
}

XrayPainter::Line XrayPainter::facts_line() const {
    const Rect facts = layout_.listing_facts();
    return {facts.origin(), UI::ellipsis(listing_facts(), facts.width(), Gfx::SMALL), Gfx::SMALL};
}

// Mirrors the two draw methods without drawing. A text, button or pane added to one of them needs
// its box here.
std::vector<App::LayoutBox> XrayPainter::boxes(bool map_mode) const {
    using enum App::LayoutBox::Kind;
    std::vector<App::LayoutBox> boxes{{BAND, "summary", layout_.summary()}, {BAND, "status", layout_.status()}};
    const auto add_line = [&](std::string name, const Line& line) {
        boxes.push_back(
            {.kind = TEXT, .name = std::move(name), .rect = line.box(), .text = line.text, .font = line.font});
    };
    const Rect sort = map_mode ? Rect() : layout_.sort_button();
    if (const Rect map = layout_.map_button(); !map.empty())
        boxes.push_back({.kind = CONTROL, .name = "map", .rect = map, .text = std::string(map_label(map_mode))});
    if (!sort.empty())
        boxes.push_back({.kind = CONTROL, .name = "sort", .rect = sort, .text = std::string(sort_label())});
    // This method is told whether the map is shown, summary_line whether the list is, hence the
    // negation.
    add_line("summary", summary_line(!map_mode));
    add_line("hint", hint_line(map_mode));
    if (map_mode)
        return boxes;
    const auto add_rows = [&](XrayPane pane, const XrayList& list, Row (XrayPainter::*row_at)(int) const) {
        const Rect area = layout_.pane(pane);
        // The band is reported even for an empty pane; only its rows are left out.
        boxes.push_back({BAND, fmt::format("pane {}", ordinal(pane)), area});
        if (area.empty())
            return;
        const int end = std::min(list.scroll() + layout_.list_rows(), list.size());
        Rect box = area.top_strip(XrayLayout::ROW_H);
        for (int position = list.scroll(); position < end; ++position, box = box.moved(0, box.height())) {
            const auto [label, detail] = row_lines(box, (this->*row_at)(position));
            add_line(fmt::format("pane {} row {}", ordinal(pane), position), label);
            // The detail is empty for the class's own entry, and for methods not inlined when
            // sizes are unknown.
            if (!detail.text.empty())
                add_line(fmt::format("pane {} row {} detail", ordinal(pane), position), detail);
        }
    };
    add_rows(CLASSES, browser_.class_list(), &XrayPainter::class_row);
    add_rows(MEMBERS, browser_.member_list(), &XrayPainter::member_row);
    const Rect listing = layout_.pane(LISTING);
    boxes.push_back({BAND, fmt::format("pane {}", ordinal(LISTING)), listing});
    if (listing.empty())
        return boxes;
    // A long title is cut by the edge of its area.
    const Point title = listing_title_corner();
    const std::string title_text = listing_title();
    // The box is cut to the title strip as the drawing is, but the text is reported whole.
    boxes.push_back({.kind = TEXT,
                     .name = "title",
                     .rect = Rect::at(title, {Canvas::text_w(title_text, Gfx::TITLE), Canvas::font_h(Gfx::TITLE)})
                                 .intersection(listing.top_strip(XrayLayout::TITLE_H)),
                     .text = title_text,
                     .font = Gfx::TITLE,
                     .cut = App::LayoutBox::Cut::CLIPPED});
    if (!layout_.listing_facts().empty())
        add_line("facts", facts_line());
    for (App::LayoutBox& box : browser_.listing().boxes(layout_.listing(), browser_.listing_scroll()))
        boxes.push_back(std::move(box));
    return boxes;
}

// The detail is the size of the code if sizes are known, otherwise the number of methods. The
// label is only a view of the name, so the name must outlive the row.
XrayPainter::Row XrayPainter::class_row(int position) const {
    const XrayClass& shown = browser_.class_at(position);
    return {shown.name,
            totals_.sizes_known ? XrayListing::bytes_text(shown.code_bytes) : std::to_string(shown.method_count)};
}

XrayPainter::Row XrayPainter::member_row(int position) const {
    // A position without a method is the entry for the class itself, which has no detail and no
    // dot.
    const XrayMethod* method = browser_.method_at(position);
    return method ? Row{method->name, method_detail(*method), !method->typed()} : Row{"About the class"};
}

std::string XrayPainter::summary() const {
    std::string text = fmt::format("The {} kernel   •   {} methods in {} classes   •   {} fully typed", totals_.target,
                                   totals_.method_count, browser_.data().classes().size(), totals_.typed_count);
    if (totals_.sizes_known)
        text += fmt::format("   •   {} of machine code from {} lines of assembly",
                            XrayListing::bytes_text(totals_.code_bytes), totals_.generated_line_count);
    return text;
}

// Inlining is tested first because it is known even without sizes. A size of zero gets a dash, so
// that it differs from an unknown size, which is left blank. code_fact tests the same cases in the
// same order, so list and listing agree.
std::string XrayPainter::method_detail(const XrayMethod& method) const {
    if (method.inlined)
        return "inline";
    if (!totals_.sizes_known)
        return "";
    return method.code_bytes == 0 ? "—" : XrayListing::bytes_text(method.code_bytes);
}

std::string XrayPainter::listing_title() const {
    const std::string& owner = browser_.chosen_class().name;
    const XrayMethod* method = browser_.chosen_method();
    if (!method)
        return owner;
    // A name with the SELF prefix loses it and is joined with a dot, other names with a hash sign:
    // in a class Canvas, SELF followed by "new" gives "Canvas.new", and "fill" gives
    // "Canvas#fill".
    if (method->name.starts_with(XrayMethod::SELF))
        return owner + "." + method->name.substr(XrayMethod::SELF.size());
    return owner + "#" + method->name;
}

std::string XrayPainter::listing_facts() const {
    if (const XrayMethod* method = browser_.chosen_method())
        return fmt::format("{}   •   {}, line {}", code_fact(*method), method->file, method->line);
    // With no method chosen the listing is about the class, so its kind takes the place of size
    // and source line.
    return fmt::format("a {} of the running kernel", browser_.chosen_class().kind);
}

std::string XrayPainter::code_fact(const XrayMethod& method) const {
    if (method.inlined)
        return "inlined into its callers, no machine code of its own";
    if (!totals_.sizes_known)
        return "compiled to the code below";
    if (method.code_bytes == 0)
        return "no machine code of its own: the compiler inlined or dropped it";
    return fmt::format("{} bytes of {} machine code", method.code_bytes, totals_.target);
}
