/*
 * Runs a modal panel of links: input changes the scroll, the focus, the hovered link and the
 * status, and draw() shows them. No layout is kept between calls. page() lays the content out anew
 * from the present metrics for hit tests, scroll limits and drawing alike, so these agree as long
 * as the subclass supplies the same measures and content.
 */
#include "apps/games/shell/link_panel.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"
#include "lib/desktop/redraw.h"
#include "lib/ui/clipboard.h"
#include "lib/ui/ui.h"

namespace {

constexpr Color BACKDROP = 0x99000000, OUTLINE = 0x30FFFFFF;
constexpr int RADIUS = 12, SHADOW_SIZE = 18, SHADOW_ALPHA = 140;
constexpr int MIN_BODY_W = 20, ADDRESS_INDENT = 2;

// Hovering takes precedence over focus in the fill, and focus over hovering in the outline, so a
// row that has both shows both.
Color row_fill(bool hot, bool focused) {
    if (hot)
        return Gfx::mix(Theme::FIELD, Gfx::WHITE, 0.10);
    return focused ? Gfx::mix(Theme::FIELD, Theme::accent(), 0.16) : Theme::FIELD;
}

Color row_outline(bool hot, bool focused) {
    if (focused)
        return Theme::accent();
    return hot ? Gfx::mix(Theme::BORDER, Theme::TEXT, 0.35) : Theme::BORDER;
}

} // namespace

void LinkPanel::open() {
    reset(true);
}

void LinkPanel::close() {
    reset(false);
}

// Opening and closing both clear what the last use left behind. set_status() also invalidates the
// app, so neither needs to do so itself.
void LinkPanel::reset(bool open) {
    open_ = open;
    scroll_ = 0;
    focus_.set(0);
    hot_link_.reset();
    set_status({});
}

void LinkPanel::key(const KeyEvent& event) {
    // A page is at least one unit, so that the paging keys still move a body that is lower than
    // that.
    const int unit = metrics().scroll_unit, page_h = std::max(body_rect().height(), unit);
    switch (event.key) {
    case Key::TAB: return move_focus(event.shift ? -1 : 1);
    case Key::LEFT: return move_focus(-1);
    case Key::RIGHT: return move_focus(1);
    case Key::UP: return scroll_by(-unit);
    case Key::DOWN: return scroll_by(unit);
    case Key::PAGE_UP: return scroll_by(-page_h);
    case Key::PAGE_DOWN: return scroll_by(page_h);
    case Key::HOME: return scroll_by(-scroll_);
    // The sum may overshoot the end; scroll_by() clamps it.
    case Key::END: return scroll_by(max_scroll());
    case Key::ENTER:
    case Key::SPACE: return activate_link(focus_.index());
    default:
        // An empty digit compares below 1, so other keys fall through. Digit 1 stands for index 0.
        if (const auto digit = event.digit(); digit >= 1 && digit <= focus_.count())
            number_key(*digit - 1);
    }
}

void LinkPanel::hover(Point pointer) {
    set_shown(app_, hot_link_, link_at(pointer));
}

void LinkPanel::clear_hover() {
    set_shown(app_, hot_link_, std::nullopt);
}

bool LinkPanel::press(Point pointer) {
    if (const auto link = link_at(pointer))
        choose_link(*link);
    return panel_rect().contains(pointer);
}

void LinkPanel::choose_link(int index) {
    // The focus moves first, so that the keyboard carries on from a link chosen by pointer or
    // number. Enter and Space skip this, as they act on the focused link.
    focus_.set(index);
    activate_link(index);
}

void LinkPanel::activate_link(int index) {
    Clipboard::set_text(std::string(links_[index].url));
    set_status(fmt::format("Link copied: {}", links_[index].url));
}

void LinkPanel::set_status(std::string status) {
    status_ = std::move(status);
    app_.invalidate();
}

void LinkPanel::move_focus(int step) {
    focus_.move(step);
    app_.invalidate();
}

void LinkPanel::scroll_by(int pixels) {
    set_shown(app_, scroll_, std::clamp(scroll_ + pixels, 0, max_scroll()));
}

Rect LinkPanel::panel_rect() const {
    const Metrics sizes = metrics();
    const Rect room = app_.client_rect().inset(sizes.margin);
    // The lower limit of 1 keeps a size when the margins use up the window. The largest measures
    // must be at least 1 too, as std::clamp requires.
    return app_.client_rect().centered(
        {std::clamp(room.width(), 1, sizes.largest.width), std::clamp(room.height(), 1, sizes.largest.height)});
}

Rect LinkPanel::body_rect() const {
    const Rect below_title = inner_rect().inset(0, metrics().title_h, 0, 0);
    return below_title.with_height(body_h(below_title.height()));
}

int LinkPanel::body_w() const {
    // The minimum keeps room for wrapping text in a very narrow panel.
    return std::max(inner_rect().width() - metrics().scrollbar_w, MIN_BODY_W);
}

Rect LinkPanel::link_rect(int index) const {
    const Page content = page();
    // Unlike the loops over links_, this takes an index from outside; at() throws if it is out of
    // range.
    return content.link_rows.at(index).moved(content.origin);
}

std::vector<App::LayoutBox> LinkPanel::body_boxes() const {
    using enum App::LayoutBox::Kind;
    const Page content = page();
    const Rect body = body_rect();
    const FontId font = metrics().text.heading_font;
    std::vector<App::LayoutBox> boxes;
    // Link labels are painted by blocks and are not among the flow's lines, so they are gathered
    // separately. The addresses below them are paragraphs and come with the lines.
    for (int index = 0; index < count_of(links_); ++index)
        if (const Rect row = content.link_rows[index].moved(content.origin); body.contains(row))
            boxes.push_back({.kind = CONTROL,
                             .name = std::string(links_[index].label),
                             .rect = row,
                             .text = link_label(row, index),
                             .font = font});
    for (const auto& [text, place, line_font] : content.flow.lines())
        if (body.contains(place.moved(content.origin)))
            boxes.push_back(
                {.kind = TEXT, .name = text, .rect = place.moved(content.origin), .text = text, .font = line_font});
    return boxes;
}

std::optional<int> LinkPanel::link_at(Point pointer) const {
    // Rows scrolled past the body's edges still have places, which may lie under the title or the
    // status. Without this test a press there could choose a link that is not visible.
    if (!open_ || !body_rect().contains(pointer))
        return std::nullopt;
    const Page content = page();
    for (int index = 0; index < count_of(links_); ++index) {
        // Rows are kept in the flow's coordinates, so the pointer is brought into them.
        if (content.link_rows[index].contains(pointer - content.origin))
            return index;
    }
    return std::nullopt;
}

LinkPanel::Page LinkPanel::page() const {
    const Metrics sizes = metrics();
    Page page{PanelFlow(body_w(), sizes.text)};
    flow_before_links(page.flow);
    // The text that leads to the links stands clear of their first row and of the focus ring around it.
    page.flow.skip(sizes.link_gap + 2);
    for (int index = 0; index < count_of(links_); ++index) {
        // The painter runs only when the flow is drawn, after this loop has ended, so it holds its
        // own copy of the index. It also refers to the panel, which must still exist then.
        const auto painter = [this, index](Canvas& canvas, Rect row) { draw_link_row(canvas, row, index); };
        page.link_rows.push_back(page.flow.block(sizes.link_row_h, painter));
        page.flow.skip(sizes.link_gap);
        page.flow.paragraph(links_[index].url, Theme::FAINT, ADDRESS_INDENT);
        page.flow.skip(sizes.text.gap + 2);
    }
    flow_after_links(page.flow);

    const Rect body = body_rect();
    page.max_scroll = std::max(page.flow.height() - body.height(), 0);
    // Content 500 high in a body of 200 can scroll by 300; a scroll_ of 320 left from a smaller
    // window puts the origin 300 above the body, not 320. scroll_ itself stays as it is here.
    page.origin = body.origin().moved(0, -std::min(scroll_, page.max_scroll));
    return page;
}

void LinkPanel::draw(Canvas& canvas) {
    canvas.fill(app_.client_rect(), BACKDROP);
    canvas.shadow(panel_rect(), RADIUS, SHADOW_SIZE, SHADOW_ALPHA);
    GameArt::draw_plate(canvas, panel_rect(), RADIUS, Theme::PANEL, OUTLINE);

    const Page content = page();
    const Rect body = body_rect();
    // The page's origin is limited already. Storing the limit makes the scroll bar and the next
    // scroll step start from the same position.
    scroll_ = std::min(scroll_, content.max_scroll); // The window may have grown.
    {
        // The negative inset widens the clip above and below, which leaves room for a focus ring
        // at the body's edge. The block ends the clip before the scroll bar and the frame are
        // drawn.
        const auto clip = canvas.clipped(body.inset(0, -metrics().body_overhang));
        content.flow.draw(canvas, content.origin);
    }
    UI::scrollbar(canvas, body, scroll_, body.height(), content.flow.height());
    // Drawn last, the frame covers whatever the content painted in the overhang beneath it.
    draw_frame(canvas);
}

void LinkPanel::draw_link_row(Canvas& canvas, Rect row, int index) const {
    const Metrics sizes = metrics();
    const bool hot = hot_link_ == index, focused = focus_.is_on(index);
    const int radius = sizes.compact ? 6 : 8, indent = sizes.compact ? 8 : 12, label_h = sizes.compact ? 13 : 17;
    GameArt::draw_plate(canvas, row, radius, row_fill(hot, focused), row_outline(hot, focused));
    if (focused)
        UI::focus_ring(canvas, row, radius);
    canvas.text(row.origin().moved(indent, (row.height() - label_h) / 2), link_label(row, index), Theme::TEXT,
                sizes.text.heading_font);
}

std::string LinkPanel::link_label(Rect row, int index) const {
    // The number shown is the digit that chooses the link. The 24 pixels are the wide layout's
    // indent of 12 on both sides. body_boxes() reports this same cut text.
    return UI::ellipsis(fmt::format("{}  {}  ↗", index + 1, links_[index].label), row.width() - 24,
                        metrics().text.heading_font);
}
