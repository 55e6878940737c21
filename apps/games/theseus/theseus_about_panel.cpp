/*
 * Holds the texts and measures of the about panel and lays them out through the hooks of
 * LinkPanel. The content flows in two parts, one before the links and one after them, and the
 * title and the status footer are drawn apart from that flow. The footer's height is taken off the
 * body's height, so a status text shortens the body instead of covering it. The choice between
 * normal and compact measures follows the window's current size and runs through all of these
 * steps.
 */
#include "apps/games/theseus/theseus_about_panel.h"

#include "apps/games/theseus/theseus_about_images.h"
#include "apps/games/theseus/theseus_addresses.h"
#include "apps/games/theseus/theseus_layout.h"
#include "apps/games/theseus/theseus_picture_card.h"
#include "lib/ui/ui.h"

namespace {

struct Section {
    std::string_view heading, paragraph;
};

// The order matters: the first section stands above the illustrations and the others follow them,
// so a new section belongs after the first unless it is to lead the panel.
constexpr Section SECTIONS[] = {
    {"Bell Labs · 1950",
     "Theseus is a maze-solving mouse with a memory of relays. Its builder made it at the laboratory in 1950. It "
     "learned its way through an aluminium maze of five by five squares, whose walls could be rearranged in about 40 "
     "slots."},
    {"How it worked",
     "The mouse itself was passive: a wooden body carrying a bar magnet on three brass wheels, with copper whiskers "
     "for feelers. A carriage under the floor steered it with an electromagnet, and reed switches beneath each square "
     "told the machine where it was."},
    {"Relay memory and strategy",
     "About 75 telephone relays and a stepping switch stored the route. Two relays for each square, a memory of two "
     "bits, held the direction in which the mouse had last left it. In explore mode the mouse turns on from the "
     "remembered direction, without going straight back. In goal mode it follows its memory, and falls back to "
     "exploring after 24 moves without reaching the goal. A first solve took minutes, a learned run seconds."},
    {"Reconstruction",
     "Its builder presented the mouse at a conference in 1951, and it appeared in the laboratory's 1952 film and in a "
     "popular science magazine. This game is a modern reconstruction of the machine's rules, not of the physical "
     "apparatus of 1950."},
};

constexpr LinkPanel::Link LINKS[] = {{"Explore more…", TheseusAddresses::REFERENCE},
                                     {"Project page", TheseusAddresses::PROJECT}};

constexpr std::string_view TITLE = "About Theseus", CLOSE_HINT = "A / Esc to close";
constexpr std::string_view TOLVANE_CAPTION = "Illustration: the maze and its relay cabinet";
constexpr std::string_view MOUSE_CAPTION = "Illustration: the wheeled magnetic mouse with copper whiskers";
constexpr std::string_view CREDIT_NOTE = "Illustrations made for Velmar.", LINK_INTRO = "Read more:";
constexpr std::string_view KEY_NOTE =
    "Tab or ← → choose a link • Enter/Space copies • ↑↓ PgUp PgDn scroll • A/Esc closes";

constexpr LinkPanel::Metrics NORMAL{.compact = false,
                                    .largest = {500, 520},
                                    .margin = 16,
                                    .pad = 14,
                                    .title_h = 28,
                                    .scrollbar_w = 8,
                                    .link_row_h = 34,
                                    .link_gap = 4,
                                    .scroll_unit = 28,
                                    .wheel_step = 44,
                                    .text = {.heading_font = Gfx::BOLD, .heading_h = 18, .line_h = 15, .gap = 9}};
// Smaller margins, rows and steps for a compact layout. Only the largest size and the link gap
// equal those of the normal set.
constexpr LinkPanel::Metrics COMPACT{.compact = true,
                                     .largest = NORMAL.largest,
                                     .margin = 6,
                                     .pad = 6,
                                     .title_h = 16,
                                     .scrollbar_w = 6,
                                     .link_row_h = 26,
                                     .link_gap = 4,
                                     .scroll_unit = 18,
                                     .wheel_step = 24,
                                     .text = {.heading_font = Gfx::SMALL, .heading_h = 13, .line_h = 13, .gap = 5}};

// MIN_BODY_H keeps some body in view however tall the status text grows.
constexpr int MIN_BODY_H = 20, STATUS_GAP = 5, CLOSE_HINT_GAP = 8;
constexpr int SIDE_BY_SIDE_ROOM = 320, CARD_GAP = 10;

// Ends with a gap, so whatever flows next needs no spacing of its own.
void flow_section(PanelFlow& flow, const Section& section) {
    flow.heading(section.heading);
    flow.paragraph(section.paragraph, Theme::DIM);
    flow.gap();
}

} // namespace

TheseusAboutPanel::TheseusAboutPanel(App& app) : LinkPanel(app, LINKS) {}

// Chosen afresh on each call, so the panel changes its measures as soon as the window crosses the
// layout's compact limit.
LinkPanel::Metrics TheseusAboutPanel::metrics() const {
    return TheseusLayout(app().client_size()).compact() ? COMPACT : NORMAL;
}

// Without a status the footer takes no room at all, not even the gap. Two lines take 2 * 15 + 5 =
// 35 in normal measures and 2 * 13 + 5 = 31 in compact ones.
int TheseusAboutPanel::footer_h() const {
    return status().empty() ? 0 : count_of(status_lines()) * metrics().text.line_h + STATUS_GAP;
}

// With 400 available and one normal status line, the body gets 400 - 20 = 380. With 30 available
// the difference would be 10, so the minimum of 20 applies.
int TheseusAboutPanel::body_h(int available) const {
    return std::max(available - footer_h(), MIN_BODY_H);
}

void TheseusAboutPanel::flow_before_links(PanelFlow& flow) const {
    flow_section(flow, SECTIONS[0]);
    flow_images(flow);
    flow.paragraph(CREDIT_NOTE, Theme::FAINT);
    flow.gap();
    // Starts at the second section, since the first already stands above the illustrations.
    for (const Section& section : std::span(SECTIONS).subspan(1))
        flow_section(flow, section);
    flow.paragraph(LINK_INTRO, Theme::TEXT);
}

void TheseusAboutPanel::flow_images(PanelFlow& flow) const {
    // A room of 320 gives two cards of (320 - 10) / 2 = 155, the second starting at x = 165. In a
    // room of 319 the cards are stacked, each using the full width.
    const bool side_by_side = flow.room() >= SIDE_BY_SIDE_ROOM;
    const int width = side_by_side ? (flow.room() - CARD_GAP) / 2 : flow.room();
    const TheseusPictureCard machine(TheseusAboutImages::tolvane(), TOLVANE_CAPTION, width, metrics());
    const TheseusPictureCard mouse(TheseusAboutImages::mouse(), MOUSE_CAPTION, width, metrics());
    // The offset of the second card from the block's origin: to the right when side by side, below
    // the first card and a gap when stacked.
    const Point to_mouse = side_by_side ? Point{width + CARD_GAP, 0} : Point{0, machine.height() + flow.style().gap};
    // One height formula serves both arrangements. Side by side the offset's y is 0, so the taller
    // card counts; stacked, the second card's lower end is the larger value. The cards and the
    // offset are captured by value, so drawing does not depend on this function's locals.
    flow.block(std::max(machine.height(), to_mouse.y + mouse.height()), [=](Canvas& canvas, Rect place) {
        machine.draw(canvas, place.origin());
        mouse.draw(canvas, place.origin() + to_mouse);
    });
}

void TheseusAboutPanel::flow_after_links(PanelFlow& flow) const {
    flow.paragraph(LINK_NOTE, Theme::FAINT);
    flow.paragraph(KEY_NOTE, Theme::FAINT);
}

void TheseusAboutPanel::draw_frame(Canvas& canvas) const {
    draw_title(canvas);
    // The lines start at the top of the footer strip, which leaves STATUS_GAP free below the last
    // one.
    Point place = inner_rect().bottom_strip(footer_h()).origin();
    for (const std::string& line : status_lines()) {
        canvas.text(place, line, Theme::GREEN, Gfx::SMALL);
        place.y += metrics().text.line_h;
    }
}

void TheseusAboutPanel::draw_title(Canvas& canvas) const {
    Rect row = inner_rect();
    // The hint is placed first because its width decides how much is left for the title. The
    // compact form leaves the hint out and gives the title the whole row.
    if (!metrics().compact) {
        const Rect hint = row.right_strip(Canvas::text_w(CLOSE_HINT, Gfx::SMALL));
        canvas.text(hint.origin().moved(0, 1), CLOSE_HINT, Theme::DIM, Gfx::SMALL);
        row = row.inset(0, 0, hint.width() + CLOSE_HINT_GAP, 0);
    }
    UI::text_fit(canvas, row.origin(), TITLE, row.width(), Theme::TEXT, metrics().text.heading_font);
}
