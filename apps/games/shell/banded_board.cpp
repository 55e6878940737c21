#include "apps/games/shell/banded_board.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"
#include "lib/ui/ui.h"

std::vector<App::LayoutBox> BandedBoard::boxes(Names names, const Words& words, int margin,
                                               std::string_view status) const {
    using enum App::LayoutBox::Kind;
    const Rect status_line = GameArt::status_line(footer, margin);
    std::vector<App::LayoutBox> boxes{
        {BAND, "header", header},
        {.kind = BAND,
         .name = std::string(names.board),
         .rect = cells.bounds().intersection(middle),
         .whole = cells.bounds()},
        {BAND, "footer", footer},
        {.kind = TEXT,
         .name = std::string(names.lead),
         .rect = lead,
         .text = std::string(words.lead),
         .font = words.lead_font},
        {.kind = TEXT,
         .name = std::string(names.trail),
         .rect = trail,
         .text = std::string(words.trail),
         .font = words.trail_font},
        {.kind = TEXT,
         .name = "status",
         .rect = footer.empty() ? Rect() : GameArt::status_box(footer, margin, status),
         .text = footer.empty() ? std::string() : UI::fit_hints(status, status_line.width())}};
    for (int index = 0; index < buttons.count(); ++index)
        boxes.push_back({.kind = CONTROL,
                         .name = fmt::format("button {}", index),
                         .rect = buttons.rect(index),
                         .text = index < count_of(words.labels) ? std::string(words.labels[index]) : std::string()});
    return boxes;
}
