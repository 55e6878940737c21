/*
 * Fills the link panel with the collection's text, and adds a title, a status line and a button
 * that copies all the information at once. The copy button sits at the bottom right of the inner
 * area, and the status line and the height left for the body are both measured from it. Copying
 * sets copied_, which the status line shows ahead of the base class's status and the launcher's
 * footer shows too. The choice between the two sets of sizes follows the launcher's layout, so
 * panel and window turn compact together.
 */
#include "apps/games/shell/brisolet_info_panel.h"

#include <fmt/core.h>

#include "apps/games/shell/brisolet_addresses.h"
#include "apps/games/shell/brisolet_catalog.h"
#include "apps/games/shell/brisolet_layout.h"
#include "lib/base/text.h"
#include "lib/desktop/redraw.h"
#include "lib/ui/clipboard.h"
#include "lib/ui/ui.h"

namespace {

using namespace BrisoletAddresses;

// These have static storage, so they outlive any panel that is handed them.
constexpr LinkPanel::Link LINKS[] = {{"Brisolet website", WEBSITE}, {"Source code", SOURCE}, {"Game modules", MODULES}};

constexpr std::string_view DESCRIPTION =
    "Brisolet Games gathers seven deterministic games, from chess to a maze chase, "
    "all made for Velmar's desktop.";
constexpr std::string_view ATTRIBUTION_NOTE = "The games are part of Velmar and come under its terms. Their rules, "
                                              "computer players and pictures were written for it.";
// This names the keys as they work elsewhere, so a change to the panel's key handling needs a
// change here and in STATUS_HINT.
constexpr std::string_view KEY_NOTE =
    "Tab or ← → choose a link • Enter/Space or 1–3 copies it • ↑↓ PgUp PgDn scroll • C copies links";
constexpr std::string_view STATUS_HINT = "1–3 copy a link • C copies links";

constexpr LinkPanel::Metrics NORMAL{.compact = false,
                                    .largest = {540, 390},
                                    .margin = 28,
                                    .pad = 22,
                                    .title_h = 28,
                                    .scrollbar_w = 10,
                                    .body_overhang = 2,
                                    .link_row_h = 30,
                                    .link_gap = 3,
                                    .scroll_unit = 28,
                                    .wheel_step = 28,
                                    .text = {.heading_font = Gfx::BOLD, .heading_h = 18, .line_h = 15, .gap = 10}};
// Same limit on size as the normal form, but with narrower margins, lower rows and the small font
// for headings.
constexpr LinkPanel::Metrics COMPACT{.compact = true,
                                     .largest = NORMAL.largest,
                                     .margin = 8,
                                     .pad = 8,
                                     .title_h = 16,
                                     .scrollbar_w = 10,
                                     .body_overhang = 2,
                                     .link_row_h = 22,
                                     .link_gap = 3,
                                     .scroll_unit = 24,
                                     .wheel_step = 24,
                                     // Lines of the small font step by its whole height, or they would touch.
                                     .text = {.heading_font = Gfx::SMALL, .heading_h = 15, .line_h = 15, .gap = 6}};

constexpr Size COPY_BUTTON{108, 26}, COMPACT_COPY_BUTTON{82, 20};
constexpr int COPY_BUTTON_GAP = 8, STATUS_TEXT_H = 12;
// In the compact layout the launcher's Info button lies over the end of the title.
constexpr int INFO_BUTTON_ROOM = 48;

// Built from the catalog, so the list follows its order: "Games: chess, checkers, color-cube" and
// so on.
std::string package_line() {
    std::vector<std::string_view> modules;
    for (const auto& game : BrisoletCatalog::GAMES)
        modules.push_back(game.module);
    return "Games: " + Text::join(modules, ", ");
}

} // namespace

BrisoletInfoPanel::BrisoletInfoPanel(App& launcher) : LinkPanel(launcher, LINKS) {}

std::string BrisoletInfoPanel::attribution_text() {
    return fmt::format("{}\n\nWebsite: {}\n\nSource: {}\n\nModules: {}\n\n{}\n\n{}", DESCRIPTION, WEBSITE, SOURCE,
                       MODULES, package_line(), ATTRIBUTION_NOTE);
}

void BrisoletInfoPanel::open() {
    // Forgets an earlier copy before the panel shows, so the status line starts with its hint and
    // not with an old "Copied links".
    copy_button_ = {};
    copied_ = false;
    LinkPanel::open();
}

bool BrisoletInfoPanel::mouse(const MouseEvent& event) {
    const bool on_button = copy_rect().contains(event.position());
    // Handled apart from the chain below, so that the button comes up wherever the pointer is by
    // then.
    if (event.is_release() || event.is_leave())
        set_shown(app(), copy_button_.down, false);

    if (event.is_move()) {
        set_shown(app(), copy_button_.hot, on_button);
        hover(event.position());
    } else if (event.is_wheel()) {
        wheel(event.wheel);
    } else if (event.is_press() && on_button) {
        // The button is tested ahead of the general press, which would otherwise receive it as a
        // press on the panel.
        copy_button_.down = true;
        copy_links();
    } else if (event.is_press()) {
        // The one way to answer false; the launcher then closes the panel.
        return press(event.position());
    }
    return true;
}

void BrisoletInfoPanel::copy_links() {
    Clipboard::set_text(attribution_text());
    copied_ = true;
    // Clears any message left by a link, so that it can't reappear once copied_ is dropped.
    set_status({});
}

void BrisoletInfoPanel::clear_copied() {
    set_shown(app(), copied_, false);
}

void BrisoletInfoPanel::activate_link(int index) {
    // copied_ outranks status() in status_text(), so it has to go first or the link's own message
    // would stay hidden.
    clear_copied();
    LinkPanel::activate_link(index);
}

Rect BrisoletInfoPanel::copy_rect() const {
    const Size button = metrics().compact ? COMPACT_COPY_BUTTON : COPY_BUTTON;
    // The right strip's bottom end is the bottom right corner of the inner area, 108 by 26 pixels
    // or 82 by 20 when compact.
    return inner_rect().right_strip(button.width).bottom_strip(button.height);
}

LinkPanel::Metrics BrisoletInfoPanel::metrics() const {
    return BrisoletLayout(app().client_size()).compact() ? COMPACT : NORMAL;
}

int BrisoletInfoPanel::body_h(int available) const {
    // Keeps the body clear of the button and the gap above it, 26 + 8 = 34 pixels or 20 + 8 = 28
    // when compact, and stays at 1 or more in a very low window.
    return std::max(available - copy_rect().height() - COPY_BUTTON_GAP, 1);
}

void BrisoletInfoPanel::flow_before_links(PanelFlow& flow) const {
    flow.paragraph(DESCRIPTION, Theme::DIM);
    flow.gap();
    flow.heading("Links");
    flow.paragraph("Explore Brisolet:", Theme::TEXT);
}

void BrisoletInfoPanel::flow_after_links(PanelFlow& flow) const {
    flow.paragraph(LINK_NOTE, Theme::FAINT);
    flow.paragraph(KEY_NOTE, Theme::FAINT);
    flow.gap();
    flow.heading("The games");
    flow.paragraph(package_line(), Theme::DIM);
    flow.paragraph(ATTRIBUTION_NOTE, Theme::DIM);
}

Rect BrisoletInfoPanel::title_rect() const {
    const Metrics sizes = metrics();
    // The compact title gives up 48 pixels at its right end, where info_button_over() may put the
    // Info button; title_text() is shortened to this width.
    return Rect::at(inner_rect().origin(), {inner_rect().width() - (sizes.compact ? INFO_BUTTON_ROOM : 0),
                                            Canvas::font_h(sizes.text.heading_font)});
}

Rect BrisoletInfoPanel::info_button_over(Rect button) const {
    // The button moves only if the panel is open, compact and actually overlaps it; otherwise it
    // keeps the place the layout gave it.
    if (!is_open() || !metrics().compact || !button.intersects(panel_rect()))
        return button;
    const Rect title = inner_rect().top_strip(metrics().title_h);
    // Lines the button up with the right and bottom edges of the title strip, keeping its size.
    return Rect::at(title.right() - button.width(), title.bottom() - button.height(), button.width(), button.height());
}

Rect BrisoletInfoPanel::status_rect() const {
    const Rect button = copy_rect();
    // Centres the text on the button's height: (26 - 12) / 2 puts it 7 pixels below the button's
    // top, or 4 when compact.
    const Point place{inner_rect().left(), button.top() + (button.height() - STATUS_TEXT_H) / 2};
    const int room = button.left() - COPY_BUTTON_GAP - place.x;
    // With 12 pixels or less to the left of the button the answer is an empty rectangle, which
    // draw_status() and status_text() take to mean no status at all.
    return room > STATUS_TEXT_H ? Rect::at(place, {room, Canvas::font_h(Gfx::SMALL)}) : Rect();
}

std::vector<App::LayoutBox> BrisoletInfoPanel::layout_boxes() const {
    using enum App::LayoutBox::Kind;
    // These choices repeat those made in drawing, so that the text measured here is the text
    // shown.
    const FontId title_font = metrics().text.heading_font, copy_font = metrics().compact ? Gfx::SMALL : Gfx::UI;
    std::vector<App::LayoutBox> boxes{
        {BAND, "info panel", panel_rect()},
        {.kind = TEXT, .name = "info title", .rect = title_rect(), .text = title_text(), .font = title_font},
        {.kind = TEXT, .name = "info status", .rect = status_rect(), .text = status_text(), .font = Gfx::SMALL},
        {.kind = CONTROL, .name = "Copy links", .rect = copy_rect(), .text = "Copy links", .font = copy_font}};
    std::ranges::copy(body_boxes(), std::back_inserter(boxes));
    return boxes;
}

void BrisoletInfoPanel::draw_frame(Canvas& canvas) const {
    const Metrics sizes = metrics();
    canvas.text(title_rect().origin(), title_text(), Theme::TEXT, sizes.text.heading_font);
    draw_status(canvas);
    copy_button_.draw(canvas, copy_rect(), "Copy links", sizes.compact);
    UI::focus_ring(canvas, copy_rect());
}

void BrisoletInfoPanel::draw_status(Canvas& canvas) const {
    // Green marks something that has just happened, the faint colour the standing hint.
    const bool news = copied_ || !status().empty();
    if (!status_rect().empty())
        canvas.text(status_rect().origin(), status_text(), news ? Theme::GREEN : Theme::FAINT, Gfx::SMALL);
}

std::string BrisoletInfoPanel::title_text() const {
    return UI::ellipsis("About Brisolet Games", title_rect().width(), metrics().text.heading_font);
}

// Empty where there is no room for it.
std::string BrisoletInfoPanel::status_text() const {
    if (status_rect().empty())
        return {};
    // The copied notice comes first, then the base class's status, and the hint fills in when both
    // are absent.
    const std::string_view news = copied_ ? COPIED : status();
    return UI::ellipsis(news.empty() ? STATUS_HINT : news, status_rect().width(), Gfx::SMALL);
}
