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
    canvas_.clear(Theme::WINDOW);
    if (!browser_.has_data()) {
        canvas_.text_center(Rect::of(layout_.size), NO_DATA, Theme::DIM);
        return;
    }
    draw_summary("Map", layout_.sort_button());
    draw_list(CLASSES, browser_.class_list(), &XrayPainter::class_row);
    draw_list(MEMBERS, browser_.member_list(), &XrayPainter::member_row);
    draw_listing();
    draw_status(HINT);
}

void XrayPainter::draw_map_mode(XrayMap& map) {
    draw_summary("List", Rect());
    map.draw(canvas_);
    draw_status(MAP_HINT);
}

void XrayPainter::draw_summary(std::string_view map_label, Rect sort_button) {
    const Rect strip = layout_.summary();
    canvas_.fill(strip, Theme::PANEL);
    canvas_.fill(strip.bottom_strip(1), Theme::BORDER);

    const auto draw_button = [&](Rect box, std::string_view label) {
        if (!box.empty())
            canvas_.button(box, label);
    };
    draw_button(layout_.map_button(), map_label);
    draw_button(sort_button, browser_.order() == XrayList::Order::SIZE ? "Sort: size" : "Sort: name");
    const Rect text = layout_.summary_text(!sort_button.empty());
    UI::text_fit(canvas_, text.origin(), summary(), text.width(), Theme::TEXT);
}

void XrayPainter::draw_status(std::string_view hint) {
    const Rect strip = layout_.status();
    canvas_.fill(strip, Theme::PANEL);
    const Rect text = layout_.status_text();
    UI::text_fit(canvas_, text.origin(), hint, text.width(), Theme::DIM, Gfx::SMALL);
}

void XrayPainter::draw_pane(XrayPane pane) {
    const Rect area = layout_.pane(pane);
    if (pane != LISTING) {
        canvas_.fill(area, Theme::FIELD);
        canvas_.fill(area.right_strip(1), Theme::BORDER);
    }
    if (pane == layout_.focus)
        canvas_.fill(area.moved(0, -1).top_strip(2), UI::FOCUS);
}

void XrayPainter::draw_list(XrayPane pane, const XrayList& list, Row (XrayPainter::*row_at)(int) const) {
    const Rect area = layout_.pane(pane);
    if (area.empty())
        return;
    draw_pane(pane);
    const int end = std::min(list.scroll() + layout_.list_rows(), list.size());
    Rect box = area.top_strip(XrayLayout::ROW_H);
    for (int position = list.scroll(); position < end; ++position, box = box.moved(0, box.height())) {
        if (position == list.pick())
            canvas_.rrect(box.inset(3, 1, 4, 1), 6, pane == layout_.focus ? Theme::SELECTION : Theme::BORDER);
        draw_row(box, (this->*row_at)(position));
    }
    UI::scrollbar(canvas_, area, list.scroll(), layout_.list_rows(), list.size());
}

void XrayPainter::draw_row(Rect box, const Row& row) {
    const int detail_w = Canvas::text_w(row.detail, Gfx::SMALL);
    canvas_.text(box.right() - 14 - detail_w, box.top() + 5, row.detail, Theme::DIM, Gfx::SMALL);
    UI::text_fit(canvas_, box.origin().moved(18, 3), row.label, box.width() - 40 - detail_w, Theme::TEXT);
    if (row.untyped)
        canvas_.circle(box.origin().moved(9, 12), 3, XrayListing::UNTYPED_COLOR);
}

void XrayPainter::draw_listing() {
    const Rect area = layout_.pane(LISTING);
    if (area.empty())
        return;
    draw_pane(LISTING);
    browser_.listing().draw(canvas_, layout_.listing(), browser_.listing_scroll());

    const auto clip = canvas_.clipped(area.top_strip(XrayLayout::TITLE_H));
    const Rect text = area.inset(XrayListing::PAD, 0);
    canvas_.text(text.origin().moved(0, 8), listing_title(), Theme::TEXT, Gfx::TITLE);
    if (const Rect facts = layout_.listing_facts(); !facts.empty())
        UI::text_fit(canvas_, facts.origin(), listing_facts(), facts.width(), Theme::DIM, Gfx::SMALL);
}

XrayPainter::Row XrayPainter::class_row(int position) const {
    const XrayClass& shown = browser_.class_at(position);
    return {shown.name,
            totals_.sizes_known ? XrayListing::bytes_text(shown.code_bytes) : std::to_string(shown.method_count)};
}

XrayPainter::Row XrayPainter::member_row(int position) const {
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
    if (method->name.starts_with(XrayMethod::SELF))
        return owner + "." + method->name.substr(XrayMethod::SELF.size());
    return owner + "#" + method->name;
}

std::string XrayPainter::listing_facts() const {
    if (const XrayMethod* method = browser_.chosen_method())
        return fmt::format("{}   •   {}, line {}", code_fact(*method), method->file, method->line);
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
