#include "apps/games/shell/banded_board.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"

std::vector<App::LayoutBox> BandedBoard::boxes(Names names, int margin, std::string_view status) const {
    using Kind = App::LayoutBox::Kind;
    std::vector<App::LayoutBox> boxes{{Kind::BAND, "header", header},
                                      {Kind::BAND, std::string(names.board), cells.bounds().intersection(middle)},
                                      {Kind::BAND, "footer", footer},
                                      {Kind::TEXT, std::string(names.lead), lead},
                                      {Kind::TEXT, std::string(names.trail), trail},
                                      {Kind::TEXT, "status", GameArt::status_box(footer, margin, status)}};
    for (int index = 0; index < buttons.count(); ++index)
        boxes.push_back({Kind::CONTROL, fmt::format("button {}", index), buttons.rect(index)});
    return boxes;
}
