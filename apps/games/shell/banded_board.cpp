#include "apps/games/shell/banded_board.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"
#include "lib/desktop/keys_button.h"
#include "lib/ui/ui.h"

bool BandedBoard::place_keys(Size button, int gap, int top, int height) {
    const int width = KeysButton::width();
    const Rect between = Rect::between(lead.right() + gap, header.top(), trail.left() - gap, header.bottom());
    int count = buttons.count();
    while (count > 0 && count * (button.width + gap) + width > between.width())
        --count;
    if (count * (button.width + gap) + width > between.width()) {
        buttons = CellGrid{.cell = button, .columns = 0};
        return false;
    }
    const int left = between.left() + (between.width() - count * (button.width + gap) - width) / 2;
    buttons = CellGrid{.origin = {left, top}, .cell = button, .gap = gap, .columns = count};
    keys = Rect::at(left + count * (button.width + gap), top, width, height);
    return true;
}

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
         .text = footer.empty() ? std::string() : UI::fit_hints(status, status_line.width()),
         .writes = App::LayoutBox::Writes::KEYS}};
    for (int index = 0; index < buttons.count(); ++index)
        boxes.push_back({.kind = CONTROL,
                         .name = fmt::format("button {}", index),
                         .rect = buttons.rect(index),
                         .text = index < count_of(words.labels) ? std::string(words.labels[index]) : std::string()});
    return boxes;
}
