#include "apps/calculator/calculator_layout.h"

namespace {

constexpr int MARGIN = 16, GAP = 10, TIGHT_GAP = 4;
constexpr int DISPLAY_PERCENT = 26, DISPLAY_H = 136, MIN_DISPLAY_H = 52;
constexpr int HISTORY_W = 220, HISTORY_PADDING = 6, WIDE_W = 560;
// A smaller keypad moves its keys closer together.
constexpr Size ROOMY{260, 360};

} // namespace

CalculatorLayout::CalculatorLayout(Size client, bool history_open) : client_(client), history_open_(history_open) {
    using namespace CalculatorKeypad;
    const int display_bottom = std::clamp(client.height * DISPLAY_PERCENT / 100, MIN_DISPLAY_H, DISPLAY_H);
    display_ = Rect::between(MARGIN, MARGIN, pad_width() - MARGIN, display_bottom);

    const int gap = client.height >= ROOMY.height && pad_width() >= ROOMY.width ? GAP : TIGHT_GAP;
    const int top = display_bottom + gap;
    const Size cell{floor_div(display_.width() + gap, GRID_COLUMNS) - gap,
                    floor_div(client.height - top - MARGIN + gap, GRID_ROWS) - gap};
    cells_ = {{MARGIN, top}, cell, gap, GRID_COLUMNS, GRID_ROWS};
}

bool CalculatorLayout::is_wide() const {
    return client_.width >= WIDE_W;
}

int CalculatorLayout::pad_width() const {
    return is_wide() ? client_.width - HISTORY_W - GAP : client_.width;
}

Rect CalculatorLayout::key_rect(const CalculatorKeypad::Button& button) const {
    const Point corner = cells_.rect(button.column, button.row).origin();
    return CellGrid{corner, cells_.cell, cells_.gap, button.columns, button.rows}.bounds();
}

CalculatorLayout::Target CalculatorLayout::target_at(Point point) const {
    if (!is_wide() && HISTORY_BUTTON.contains(point))
        return {.history_button = true};
    if (keys_shown())
        for (const auto& button : CalculatorKeypad::BUTTONS)
            if (key_rect(button).contains(point))
                return {.key = button.key};
    return {};
}

Rect CalculatorLayout::history_rect() const {
    const Point corner = is_wide() ? Point{pad_width(), MARGIN} : cells_.origin;
    return Rect::between(corner.x, corner.y, client_.width - MARGIN, client_.height - MARGIN);
}

Rect CalculatorLayout::history_list() const {
    return history_rect().inset(HISTORY_PADDING, HEADER_H, HISTORY_PADDING, HISTORY_PADDING);
}

std::optional<int> CalculatorLayout::history_row_at(Point point, const CalculatorHistory& history) const {
    const int rows = std::min(rows_shown(), history.size() - history.first());
    const Rect area = history_rect().moved(0, HEADER_H).with_height(rows * ROW_H);
    if (!history_shown() || !area.contains(point))
        return std::nullopt;
    return history.first() + (point.y - area.top()) / ROW_H;
}
