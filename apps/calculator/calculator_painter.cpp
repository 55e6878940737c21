/*
 * Draws the calculator from the model's texts, the layout's rectangles and the highlights, and
 * changes none of them. The paint method clears the window, then draws the display, the keys if
 * they show and the history if it has room; in a narrow window the last two exclude each other.
 * The history's texts are first gathered with their boxes by history_texts, which needs no painter
 * or canvas object, and then drawn one by one. The painter keeps its own copy of the layout but
 * only references to the rest, which must outlive it.
 */
#include "apps/calculator/calculator_painter.h"

#include "lib/ui/ui.h"

namespace {

using CalculatorKeypad::Kind;

constexpr int RADIUS = 12, TEXT_PADDING = 14;
constexpr int MIN_KEY_SIZE = 4, KEY_TRAVEL = 2;
constexpr Color DIGIT_COLOR = 0xFF2A2C3A, FUNCTION_COLOR = 0xFF22232E, OPERATOR_COLOR = 0xFF33283A;
constexpr Color OPERATOR_INK = 0xFFFF7A9C, KEY_SHADOW = 0x40000000, ROW_VEIL = 0x14FFFFFF;
constexpr std::string_view EMPTY_HINT = "Click a result to use it again";

struct KeyColors {
    Color body, label;
};

// The equals key leaves the switch for the accent colours, which are asked for at each call. There
// is no default case, so a new Kind would also get them until it has a case of its own.
KeyColors colors_of(Kind kind) {
    switch (kind) {
    case Kind::DIGIT: return {DIGIT_COLOR, Theme::TEXT};
    case Kind::CLEAR: return {FUNCTION_COLOR, Theme::TEXT};
    case Kind::FUNCTION: return {FUNCTION_COLOR, Theme::DIM};
    case Kind::OPERATOR: return {OPERATOR_COLOR, OPERATOR_INK};
    case Kind::EQUALS: break;
    }
    return {Theme::accent(), Theme::on_accent()};
}

} // namespace

void CalculatorPainter::paint() {
    canvas_.clear(Theme::WINDOW);
    paint_display();
    if (layout_.keys_shown())
        for (const auto& button : CalculatorKeypad::BUTTONS)
            paint_key(button);
    if (layout_.history_drawn())
        paint_history();
}

void CalculatorPainter::paint_display() {
    const Rect box = layout_.display();
    canvas_.rrect(box, RADIUS, Theme::FIELD);
    // Painted before the clip is set, because the room for texts begins to the right of this
    // button.
    if (!layout_.is_wide())
        paint_history_button();
    const auto clip = canvas_.clipped(layout_.display_text_room());

    const std::string note = model_.note();
    if (const auto line = layout_.note_box(note))
        UI::text_right(canvas_, {line->right(), line->top()}, layout_.shown_line(note), Theme::DIM);

    // Font, box and shown line must all come from the same figures and font; otherwise the text
    // would miss the box measured for it.
    const std::string figures = model_.figures();
    const Rect line = layout_.figures_box(figures);
    const FontId font = layout_.figures_font(figures);
    UI::text_right(canvas_, {line.right(), line.top()}, layout_.shown_line(figures, font),
                   figures == CalculatorModel::ERROR ? Theme::ACCENT : Theme::TEXT, font);
}

void CalculatorPainter::paint_history_button() {
    if (layout_.history_open() || highlights_.hovered.history_button)
        canvas_.rrect(CalculatorLayout::HISTORY_BUTTON, 6, Theme::PANEL);
    canvas_.text_center(CalculatorLayout::HISTORY_BUTTON, "☰", layout_.history_open() ? Theme::accent() : Theme::DIM);
}

void CalculatorPainter::paint_key(const CalculatorKeypad::Button& button) {
    const Rect raised = layout_.key_rect(button), sunk = raised.moved(0, KEY_TRAVEL);
    const int shorter_side = std::min(raised.width(), raised.height());
    if (shorter_side < MIN_KEY_SIZE)
        return;
    // Half the shorter side is the most a corner can take: a key 20 high gets radius 10 instead of
    // 12.
    const int radius = std::min(RADIUS, shorter_side / 2);
    // An empty optional equals no key, so nothing looks pressed while neither the pointer nor
    // typing has lit a key.
    const bool pressed = highlights_.pressed.key == button.key || highlights_.flashed == button.key;

    KeyColors colors = colors_of(button.kind);
    if (highlights_.hovered.key == button.key)
        colors.body = Gfx::mix(colors.body, Gfx::WHITE, 0.08);
    // A pressed key is drawn KEY_TRAVEL lower, just where its shadow would lie, and so has none.
    // The darkening comes on top of the hover's lightening when both apply.
    if (pressed)
        colors.body = Gfx::mix(colors.body, Gfx::BLACK, 0.25);
    else
        canvas_.rrect(sunk, radius, KEY_SHADOW);
    const Rect body = pressed ? sunk : raised;
    canvas_.rrect(body, radius, colors.body);

    const std::string_view label = model_.label_of(button);
    // The font is chosen for this key's own size, so a key that spans several cells may get a
    // larger one. A body lower than the font stays blank.
    if (const FontId font = CalculatorLayout::key_font(body.size()); body.height() >= Canvas::font_h(font))
        canvas_.text_center(body, label, colors.label, font);
}

void CalculatorPainter::paint_history() {
    constexpr int HEADER_H = CalculatorLayout::HEADER_H, ROW_H = CalculatorLayout::ROW_H;
    const CalculatorHistory& history = model_.history();
    const Rect panel = layout_.history_rect(), list = layout_.history_list();
    canvas_.rrect(panel, RADIUS, Theme::PANEL);
    {
        // The clip ends with this block: the heading drawn afterwards lies above the list and
        // would be cut away.
        const auto clip = canvas_.clipped(list);
        // The highlight holds an index into the history, not a place on the screen, so first() is
        // added before comparing. The veil is 4 pixels lower than the row, which keeps
        // neighbouring rows apart.
        for (int slot = 0; slot < layout_.rows_shown() && history.first() + slot < history.size(); ++slot)
            if (history.first() + slot == highlights_.hovered_row)
                canvas_.rrect(list.moved(0, slot * ROW_H).with_height(ROW_H - 4), 8, ROW_VEIL);
    }
    for (const PanelText& text : history_texts(layout_, model_))
        canvas_.text(text.box.origin(), text.text, text.color, text.font);
    UI::scrollbar(canvas_, panel.inset(0, HEADER_H, 0, 0), history.first(), layout_.rows_shown(), history.size());
}

std::vector<CalculatorPainter::PanelText> CalculatorPainter::history_texts(const CalculatorLayout& layout,
                                                                           const CalculatorModel& model) {
    constexpr int HEADER_H = CalculatorLayout::HEADER_H, ROW_H = CalculatorLayout::ROW_H;
    const CalculatorHistory& history = model.history();
    const Rect panel = layout.history_rect(), list = layout.history_list();
    // Box and left edge are measured before the text is moved from; measuring afterwards would see
    // an emptied string.
    const auto at = [](Point corner, std::string text, FontId font, Color color) {
        const Rect box = Rect::at(corner, {Canvas::text_w(text, font), Canvas::font_h(font)});
        return PanelText{std::move(text), box, font, color};
    };
    const auto right_of = [&](int right, int top, std::string text, FontId font, Color color) {
        const int left = right - Canvas::text_w(text, font);
        return at({left, top}, std::move(text), font, color);
    };
    std::vector<PanelText> texts{at(panel.origin().moved(TEXT_PADDING, 10), "History", Gfx::SMALL, Theme::DIM)};
    // A panel too low for a row shows the newest on the heading's line, so that H shows something of it; however far
    // the list was scrolled, it shows no other.
    if (layout.rows_shown() == 0 && history.size() > 0) {
        const auto& [expression, result] = history[0];
        // The three paddings are those at the panel's two sides and the one between the heading
        // and the line.
        const int room = panel.width() - 3 * TEXT_PADDING - texts.front().box.width();
        // If only the ellipsis would be left, the line is dropped.
        if (const std::string line = UI::ellipsis(expression + " = " + result, room, Gfx::SMALL); line != "…")
            texts.push_back(right_of(panel.right() - TEXT_PADDING, panel.top() + 10, line, Gfx::SMALL, Theme::TEXT));
    }
    if (history.size() == 0)
        texts.push_back(at(panel.origin().moved(TEXT_PADDING, HEADER_H + 4),
                           UI::ellipsis(EMPTY_HINT, panel.width() - 2 * TEXT_PADDING, Gfx::SMALL), Gfx::SMALL,
                           Theme::FAINT));
    for (int slot = 0; slot < layout.rows_shown() && history.first() + slot < history.size(); ++slot) {
        const auto& [expression, result] = history[history.first() + slot];
        // Slot 2 starts 2 * 46 = 92 below the list's top. Its expression lies 4 below that and its
        // result 20 below, both ending at the same right edge and each shortened to the row's
        // width.
        const Rect room = list.moved(0, slot * ROW_H).with_height(ROW_H - 4).inset(10, 0);
        texts.push_back(right_of(room.right(), room.top() + 4,
                                 UI::ellipsis(expression + " =", room.width(), Gfx::SMALL), Gfx::SMALL, Theme::FAINT));
        texts.push_back(right_of(room.right(), room.top() + 20, UI::ellipsis(result, room.width(), Gfx::BOLD),
                                 Gfx::BOLD, Theme::TEXT));
    }
    return texts;
}
