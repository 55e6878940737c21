#include "apps/vovu/vovu_layout.h"

#include "lib/base/text.h"
#include "lib/desktop/keys_button.h"
#include "lib/ui/ui.h"

namespace {

using Layout = VovuLayout;

constexpr int MARGIN = Layout::MARGIN, GAP = Layout::GAP;
constexpr int BAR_H = 32, BUTTON_W = 68, SMALLEST_FIELD = 110, CHIP_H = 24, CHIPS_TOP = MARGIN + BAR_H + GAP;
constexpr int LIST_SHARE = 45, ROOM_FOR_CHIPS = 250, ROOM_FOR_DETAIL = 230, ADDRESS_COLUMNS = 640;
constexpr int SMALLEST_STATUS = 40, STATUS_GAP = 12, ROW_END = MARGIN + 12, NARROWEST_COLUMN = 2;
constexpr std::string_view CHIPS[] = {"All", "ARP", "DHCP", "DNS", "ICMP", "TCP", "HTTP"};
constexpr std::string_view BUTTONS[] = {Layout::PAUSE, Layout::PING, Layout::CLEAR};

// From the right edge, or from the button of keys, leftwards, for as long as the field keeps its room.
std::vector<Layout::Button> place_buttons(int right) {
    std::vector<Layout::Button> buttons;
    int x = right - BUTTON_W;
    for (const std::string_view label : BUTTONS) {
        if (x - GAP - MARGIN >= SMALLEST_FIELD)
            buttons.push_back({label, Rect::at(x, MARGIN, BUTTON_W, BAR_H)});
        x -= BUTTON_W + GAP;
    }
    return buttons;
}

// Each column keeps its last character free, and the summary has the rest of the row. In a narrow window a column
// ends where the rows do, and one with room for less than two characters is left out.
std::array<Layout::Column, Layout::COLUMNS> place_columns(int width) {
    const int address = width >= ADDRESS_COLUMNS ? 16 : 0, end = width - ROW_END;
    int x = MARGIN + 8;
    const auto cut = [&](int room) { return room < NARROWEST_COLUMN * UI::mono_w() ? 0 : room; };
    const auto column = [&](std::string_view title, int characters) {
        const Layout::Column placed{title, x, characters ? cut(std::min((characters - 1) * UI::mono_w(), end - x)) : 0};
        x += characters * UI::mono_w();
        return placed;
    };
    return {column("No.", 5),
            column("Time", 10),
            column("Way", 4),
            column("Proto", 6),
            column("From", address),
            column("To", address),
            {"Summary", x, cut(end - x)}};
}

// Right of the chips, where there is room.
std::optional<Rect> place_status(const std::vector<Chip>& chips, int right) {
    if (chips.empty())
        return std::nullopt;
    const Rect last = chips.back().box;
    const int room = right - last.right() - STATUS_GAP;
    if (room <= SMALLEST_STATUS)
        return std::nullopt;
    return Rect::at(right - room, last.top(), room, last.height());
}

} // namespace

VovuLayout::VovuLayout(Size size) : buttons(place_buttons(size.width - MARGIN)), columns(place_columns(size.width)) {
    const int inner_width = size.width - 2 * MARGIN;
    // The buttons that give way leave their keys to the button of keys at the bar's right end.
    if (buttons.size() < std::size(BUTTONS)) {
        keys = Rect::at(size.width - MARGIN - KeysButton::width(), MARGIN, KeysButton::width(), BAR_H);
        buttons = place_buttons(keys->left() - GAP);
    }
    const int keys_w = keys ? keys->width() + GAP : 0;
    field = Rect::at(MARGIN, MARGIN, inner_width - count_of(buttons) * (BUTTON_W + GAP) - keys_w, BAR_H);
    if (size.height >= ROOM_FOR_CHIPS)
        chips = Chip::lay_out(CHIPS, {.origin = {MARGIN, CHIPS_TOP}, .height = CHIP_H, .padding = 10, .gap = 6});
    bar = Rect::of({size.width, chips.empty() ? CHIPS_TOP : CHIPS_TOP + CHIP_H + GAP});
    // What a pause or the filter does is said at every size: where the chips leave no room for it, on a line of its
    // own over the list.
    status = place_status(chips, size.width - MARGIN);
    int list_top = bar.bottom();
    if (!status) {
        status = Rect::at(MARGIN, chips.empty() ? bar.bottom() - GAP : bar.bottom() - GAP / 2, inner_width, CHIP_H);
        list_top = status->bottom();
    }

    const int room_below = size.height - list_top - GAP;
    const bool with_detail = room_below >= ROOM_FOR_DETAIL;
    list_rows = std::max(((with_detail ? room_below * LIST_SHARE / 100 : room_below) - HEAD_H) / ROW_H, 1);
    list = Rect::at(MARGIN, list_top, inner_width, HEAD_H + list_rows * ROW_H);

    const Rect rest = Rect::between(MARGIN, list.bottom() + GAP, list.right(), size.height - GAP);
    detail_rows = std::max((rest.height() - 2 * DETAIL_PADDING) / LINE_H, 1);
    if (with_detail)
        detail = rest;
}

std::string VovuLayout::chip_words(std::string_view label) {
    return label == CHIPS[0] ? "" : Text::downcase(label);
}

Rect VovuLayout::title_box(const Column& column) const {
    return Rect::at(column.x, list.top() + 3, column.room, Canvas::font_h(Gfx::MONO));
}

std::string_view VovuLayout::label_at(Point place) const {
    for (const Button& button : buttons)
        if (button.box.contains(place))
            return button.label;
    for (const Chip& chip : chips)
        if (chip.box.contains(place))
            return chip.label;
    return "";
}

std::optional<int> VovuLayout::row_at(Point place) const {
    return rows_area().contains(place) ? std::optional((place.y - rows_area().top()) / ROW_H) : std::nullopt;
}
