#pragma once

#include "apps/games/rock_paper_scissors/rps_event_journal.h"
#include "apps/games/rock_paper_scissors/rps_layout.h"
#include "apps/games/rock_paper_scissors/rps_pen.h"
#include "lib/gfx/canvas.h"

// The pane that lists the journal in words, the newest entry at the bottom.
namespace RpsHistory {

struct Line {
    std::string_view badge;
    Color badge_color;
    std::string summary;
};

Line line_for(const RpsEvent& event);

// The scroll counts lines back from the newest.
void draw(RpsPen& pen, const RpsLayout& layout, const RpsEventJournal& journal, int scroll);

} // namespace RpsHistory
