/*
 * Turns journal entries into single lines of text and paints those that fit the history pane. A
 * visit picks the describe overload for an event's type, and the Line it returns becomes a
 * coloured badge and a summary after the entry's number. Lines are made afresh from the journal at
 * each draw, so only the journal and the scroll decide what is shown.
 */
#include "apps/games/rock_paper_scissors/rps_history.h"

#include <fmt/core.h>

#include "apps/games/rock_paper_scissors/rps_art.h"
#include "apps/games/shell/game_art.h"
#include "lib/base/text.h"
#include "lib/ui/ui.h"

namespace {

using RpsHistory::Line;

std::string tally(const RpsScore& score) {
    return fmt::format("{}-{}-{}", score.wins, score.losses, score.draws);
}

// The badge is the first letter of the JSON spelling: W, L or D. It is a view into the static
// spelling table, so it stays valid after the return.
Line outcome_line(RpsOutcome outcome, std::string summary) {
    return {Rps::as_str(outcome).substr(0, 1), RpsArt::color_of(outcome), std::move(summary)};
}

Line describe(const RpsEvent::MatchStarted& event) {
    return {"#", Theme::DIM, fmt::format("Match started: seed {}, {} rounds", event.seed, event.rounds)};
}

Line describe(const RpsEvent::MoveAccepted& event) {
    return {">", Theme::BLUE, fmt::format("Round {}: you played {}", event.round, Rps::label(event.move))};
}

Line describe(const RpsEvent::AiMoved& event) {
    return {"<", Theme::YELLOW, fmt::format("Round {}: AI played {}", event.round, Rps::label(event.move))};
}

Line describe(const RpsEvent::RoundResolved& event) {
    return outcome_line(event.result,
                        fmt::format("Round {}: {} — {}", event.round, Rps::word(event.result), tally(event.score)));
}

Line describe(const RpsEvent::MatchOver& event) {
    // The width of 18 counts the "0x", which leaves 16 hex digits, so a 64-bit hash keeps its
    // leading zeros.
    return outcome_line(event.score.outcome(), fmt::format("Match over: {} {:#018x}", tally(event.score), event.hash));
}

Line describe(const RpsEvent::Rejected& event) {
    return {"!", Theme::YELLOW, "Rejected: " + Text::downcase(Rps::rejection_text(event.reason))};
}

void draw_entry(RpsPen& pen, Rect row, const RpsJournalEntry& entry) {
    const Line line = RpsHistory::line_for(entry.event);
    const Rect badge = Rect::at(row.origin().moved(5, 1), {row.height() >= 15 ? 14 : 12, row.height() - 4});
    pen.canvas().rrect(badge, 3, Gfx::mix(Theme::FIELD, line.badge_color, 0.32));
    pen.text_center(fmt::format("history {} badge", entry.seq), badge, line.badge, Theme::TEXT, Gfx::SMALL);

    const int text_x = badge.right() + 4;
    pen.text_fit(fmt::format("history {}", entry.seq), {text_x, row.top()},
                 fmt::format("{}  {}", entry.seq, line.summary), row.right() - 14 - text_x,
                 entry.event.as<RpsEvent::Rejected>() ? Theme::YELLOW : Theme::TEXT, Gfx::SMALL);
}

} // namespace

Line RpsHistory::line_for(const RpsEvent& event) {
    // Every type the variant can hold needs a describe overload, or this does not compile.
    return std::visit([](const auto& details) { return describe(details); }, event.details);
}

void RpsHistory::draw(RpsPen& pen, const RpsLayout& layout, const RpsEventJournal& journal, int scroll) {
    Canvas& canvas = pen.canvas();
    const Rect pane = layout.history;
    // With no room for a single line even the plate is left out. A pane of 20 with lines of 15
    // still gets its plate but no lines, since the padding leaves 12.
    if (pane.height() < layout.history_line_h)
        return;
    GameArt::draw_plate(canvas, pane, 8, Theme::FIELD, Theme::BORDER);

    const int visible = layout.history_visible_lines();
    // With 20 entries and 6 visible lines the furthest scroll is 14: scroll 0 starts at entry 14,
    // scroll 3 at 11, and anything past 14 stays at 0. Only that end is held here, so the scroll
    // must not be negative.
    const int first = std::max(layout.max_history_scroll(journal.len()) - scroll, 0);
    const Rect top_row = pane.moved(0, RpsLayout::HISTORY_PAD).with_height(layout.history_line_h);
    // The smaller of the two counts keeps first + row inside the journal. A short journal fills
    // the pane from the top.
    for (int row = 0; row < std::min(visible, journal.len()); ++row)
        draw_entry(pen, top_row.moved(0, row * top_row.height()), journal.entries()[first + row]);
    UI::scrollbar(canvas, pane, first, visible, journal.len());
}
