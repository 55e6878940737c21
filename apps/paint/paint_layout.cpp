#include "apps/paint/paint_layout.h"

#include <vector>

#include "apps/paint/color_picker.h"
#include "lib/desktop/keys_button.h"

namespace {

constexpr int TALL_H = 490, TOOL_H = 48, SMALL_TOOL_H = 32, TOOL_GAP = 6;
// Tools in two columns stand closer, and keep a little room under the last row.
constexpr int PAIRED_TOOL_GAP = 4, PAIRED_TOOL_BOTTOM = 4;
constexpr int BAR_H = 32, BAR_BUTTON_W = 64, BAR_GAP = 8, GROUP_GAP = 24;
constexpr int LEAST_FILE_FIELD_W = 90, FILE_FIELD_W = 176, BAR_BUTTONS_W = 3 * BAR_GAP + GROUP_GAP + 4 * BAR_BUTTON_W;
constexpr int TILE = 40, SWATCH_SIDE = 26, SWATCH_STEP = 32;
constexpr int FILE_LIST_W = 220;
// Clear gives up the room around its label before it would be left out.
constexpr int NARROW_CLEAR_W = 48;

Rect button_after(Rect neighbour, int gap) {
    return Rect::at(neighbour.right() + gap, neighbour.top(), BAR_BUTTON_W, BAR_H);
}

} // namespace

PaintLayout::PaintLayout(Size size) : client(size), tall(size.height >= TALL_H) {
    const int tool_count = count_of(PaintPen::TOOL_LABELS);
    tools = {.origin = {MARGIN, MARGIN},
             .cell = {TOOL_W, tall ? TOOL_H : SMALL_TOOL_H},
             .gap = TOOL_GAP,
             .rows = tool_count};
    // A window too low for the column of tools gets two narrower columns, with buttons as low as they must be to fit,
    // so that every tool, the chosen one too, stays in view.
    if (tools.bounds().bottom() > size.height) {
        const int rows = ceil_div(tool_count, 2), pitch = (size.height - MARGIN - PAIRED_TOOL_BOTTOM) / rows;
        tools = {.origin = {MARGIN, MARGIN},
                 .cell = {(TOOL_W - PAIRED_TOOL_GAP) / 2, std::min(pitch - PAIRED_TOOL_GAP, SMALL_TOOL_H)},
                 .gap = PAIRED_TOOL_GAP,
                 .columns = 2,
                 .rows = rows};
    }
    const Point below_tools = tools.rect(0, tools.rows).origin();
    sizes = {.origin = below_tools.moved(0, tall ? 28 : 6), .cell = {28, 28}, .gap = 4, .columns = 2, .rows = 2};
    const Rect window = Rect::of(size);
    while (shown_tools < tool_count && window.contains(tools.rect(shown_tools)))
        ++shown_tools;
    shows_sizes = shown_tools == tool_count && window.contains(sizes.bounds());

    const int room = client.width - AREA_ORIGIN.x - MARGIN;
    name_field =
        Rect::at(AREA_ORIGIN.x, MARGIN, std::clamp(room - BAR_BUTTONS_W, LEAST_FILE_FIELD_W, FILE_FIELD_W), BAR_H);
    open = button_after(name_field, BAR_GAP);
    save = button_after(open, BAR_GAP);
    undo = button_after(save, GROUP_GAP);
    clear = button_after(undo, BAR_GAP);
    // A bar too narrow for every button leaves out those that have keys (Ctrl+Z, Ctrl+S, Ctrl+O, the last first), so
    // that Clear, which has none, stays in reach; the buttons kept close up. Their keys, and those of the brush sizes
    // where the tools leave them no room, are listed by the button of keys at the bar's end.
    const int bar_end = window.right() - MARGIN / 2;
    const bool keys_needed = !shows_sizes || clear.right() > bar_end;
    const int buttons_end = keys_needed ? bar_end - KeysButton::width() - BAR_GAP : bar_end;
    int area_top = AREA_ORIGIN.y;
    const auto narrow_clear = [&] {
        if (clear.right() > buttons_end)
            clear = clear.with_width(std::max(NARROW_CLEAR_W, buttons_end - clear.left()));
    };
    if (clear.right() > buttons_end) {
        std::vector<Rect*> kept{&open, &save, &undo};
        while (!kept.empty() &&
               name_field.right() + static_cast<int>(kept.size() + 1) * (BAR_GAP + BAR_BUTTON_W) > buttons_end) {
            *kept.back() = Rect();
            kept.pop_back();
        }
        Rect last = name_field;
        for (Rect* control : kept)
            last = *control = button_after(last, BAR_GAP);
        clear = button_after(last, BAR_GAP);
        narrow_clear();
        // Narrower still, the name field, which is of no use narrower than its least width, leaves the bar for a row
        // of its own under it, where the picture keeps room below that row; a lower window leaves it out.
        if (clear.right() > buttons_end) {
            const Rect row = Rect::at(AREA_ORIGIN.x, MARGIN + BAR_H + BAR_GAP,
                                      std::min(bar_end - AREA_ORIGIN.x, FILE_FIELD_W), BAR_H);
            const bool room_below = size.height - (AREA_ORIGIN.y + BAR_H + BAR_GAP) - MARGIN / 2 >= LEAST_NAMED_AREA_H;
            name_field = row.width() >= LEAST_FILE_FIELD_W && room_below ? row : Rect();
            if (!name_field.empty())
                area_top += BAR_H + BAR_GAP;
            clear = Rect::at(AREA_ORIGIN.x, MARGIN, BAR_BUTTON_W, BAR_H);
            narrow_clear();
        }
    }
    for (Rect* control : {&open, &save, &undo, &clear}) {
        if (control->right() > buttons_end)
            *control = Rect();
        else if (!control->empty())
            bar_right = control->right();
    }
    if (name_field.top() == MARGIN)
        bar_right = std::max(bar_right, name_field.right());
    if (keys_needed) {
        keys = Rect::at(bar_right ? bar_right + BAR_GAP : AREA_ORIGIN.x, MARGIN, KeysButton::width(), BAR_H);
        bar_right = keys.right();
    }

    const int per_row = std::max((room - TILE - MARGIN) / SWATCH_STEP, 1);
    const int below_picture = client.height - area_top;
    int rows = ceil_div(PaintPen::SWATCHES, per_row);
    const auto bottom_h = [&] { return rows ? std::max(LEAST_BOTTOM_H, rows * SWATCH_STEP + 30) : MARGIN / 2; };
    while (rows > 0 && below_picture - bottom_h() < LEAST_AREA_H)
        rows = rows > 1 ? 1 : 0;
    shown_swatches = std::min(rows * per_row, PaintPen::SWATCHES);
    const Point area_origin{AREA_ORIGIN.x, area_top};
    area = Rect::at(area_origin, {room, below_picture - bottom_h()})
               .intersection(Rect::at(area_origin, PaintEditor::IMAGE_SIZE));
    color_tile = rows ? Rect::at(area.left(), area.bottom() + MARGIN, TILE, TILE) : Rect();
    // Without a palette the tile, which mixes any colour, takes the cell that the paired tools leave free.
    if (!rows && tools.columns * tools.rows > tool_count && window.contains(tools.rect(tool_count)))
        color_tile = tools.rect(tool_count);
    swatches = {.origin = Point{area.left(), area.bottom() + MARGIN}.moved(TILE + MARGIN, (TILE - SWATCH_SIDE) / 2),
                .cell = {SWATCH_SIDE, SWATCH_SIDE},
                .gap = SWATCH_STEP - SWATCH_SIDE,
                .columns = per_row,
                .rows = std::max(rows, 1)};
}

PaintControl PaintLayout::control_at(Point point) const {
    using enum PaintControl::Kind;
    if (const auto index = tools.index_at(point); index && *index < shown_tools)
        return {TOOL, *index};
    if (const auto index = sizes.index_at(point); index && shows_sizes)
        return {SIZE, *index};
    const std::pair<Rect, PaintControl::Kind> singles[] = {{open, OPEN},   {save, SAVE},       {undo, UNDO},
                                                           {clear, CLEAR}, {name_field, NAME}, {color_tile, MIX}};
    for (const auto& [box, kind] : singles)
        if (box.contains(point))
            return {kind};
    if (const auto index = swatches.index_at(point); index && *index < shown_swatches)
        return {SWATCH, *index};
    return {};
}

Point PaintLayout::clamp_view(Point view) const {
    return {std::clamp(view.x, 0, PaintEditor::IMAGE_SIZE.width - area.width()),
            std::clamp(view.y, 0, PaintEditor::IMAGE_SIZE.height - area.height())};
}

Rect PaintLayout::file_list_room() const {
    const Rect below = file_list_opener();
    const int width = std::min(FILE_LIST_W, client.width - MARGIN);
    const int left = std::max(std::min(below.left(), client.width - MARGIN / 2 - width), MARGIN / 2);
    return Rect::between(left, below.bottom() + 6, left + width, client.height);
}

Rect PaintLayout::file_list_opener() const {
    for (const Rect& control : {open, name_field})
        if (!control.empty())
            return control;
    return clear;
}

// Above the colour tile, or beside it where the tile stands among the tools, and inside the window: a panel that
// would not fit there is made smaller.
Rect PaintLayout::picker_rect() const {
    const int edge = MARGIN / 2;
    const bool among_tools = color_tile.left() < AREA_ORIGIN.x;
    const int room_across = among_tools ? client.width - color_tile.right() - 8 - edge : client.width - 2 * edge;
    const int room_down = among_tools ? client.height - 2 * edge : color_tile.top() - 8 - edge / 2;
    const Size size{std::clamp(room_across, ColorPicker::LEAST.width, ColorPicker::W),
                    room_down >= ColorPicker::H ? ColorPicker::H : ColorPicker::LEAST.height};
    const Point wanted = among_tools ? Point{color_tile.right() + 8, color_tile.top()}
                                     : Point{color_tile.left(), color_tile.top() - size.height - 8};
    return Rect::at({std::max(std::min(wanted.x, client.width - edge - size.width), edge / 2),
                     std::max(std::min(wanted.y, client.height - edge - size.height), edge / 2)},
                    size);
}
