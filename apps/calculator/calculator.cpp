/*
 * Turns keys, clicks and the wheel into calls on the model, and keeps what belongs to the window
 * alone: the highlights, the flash and whether the history is open. A typed key acts at once and
 * flashes until tick ends it. A mouse press only marks its target, and the release acts on it.
 * Drawing, hit tests and reported boxes each ask layout() anew, so they follow the current size
 * and history state.
 */
#include "apps/calculator/calculator.h"

#include <utility>

#include "apps/calculator/calculator_painter.h"
#include "lib/desktop/redraw.h"
#include "lib/desktop/wm.h"
#include "lib/platform/port.h"
#include "lib/ui/clipboard.h"

namespace {

// The order matters to functions(), which names the first match: ESC stands before DELETE, so the
// clear key is shown with ESC.
constexpr std::pair<Key, CalculatorKey> NAMED_KEYS[] = {
    {Key::ENTER, CalculatorKey::EQUALS},
    {Key::BACKSPACE, CalculatorKey::BACKSPACE},
    {Key::ESC, CalculatorKey::CLEAR},
    {Key::DELETE, CalculatorKey::CLEAR},
};

std::optional<CalculatorKey> keypad_key_for(const KeyEvent& event) {
    // Named keys are tried before the character, so ENTER means equals whatever character comes
    // with it.
    for (const auto& [named, key] : NAMED_KEYS)
        if (named == event.key)
            return key;
    // The numeric keypad's divide key types nothing.
    return CalculatorKeypad::key_for(event.key == Key::SLASH && !event.character ? '/' : event.character);
}

} // namespace

void Calculator::draw(Canvas& canvas) {
    CalculatorPainter(canvas, model_, layout(), highlights_).paint();
}

std::vector<App::LayoutBox> Calculator::layout_boxes() const {
    using Kind = LayoutBox::Kind;
    const CalculatorLayout layout = this->layout();
    std::vector<LayoutBox> boxes{{Kind::BAND, "display", layout.display()}};
    if (!layout.is_wide())
        boxes.push_back(
            {.kind = Kind::CONTROL, .name = "history button", .rect = CalculatorLayout::HISTORY_BUTTON, .text = "☰"});
    const std::string note = model_.note();
    // The note has a box only when the layout gives it one; the figures after it are always
    // reported.
    if (const auto box = layout.note_box(note))
        boxes.push_back({.kind = Kind::TEXT, .name = "note", .rect = *box, .text = layout.shown_line(note)});
    const std::string figures = model_.figures();
    const FontId font = layout.figures_font(figures);
    boxes.push_back({.kind = Kind::TEXT,
                     .name = "figures",
                     .rect = layout.figures_box(figures),
                     .text = layout.shown_line(figures, font),
                     .font = font});
    if (layout.keys_shown()) {
        for (const auto& button : CalculatorKeypad::BUTTONS) {
            const Rect key = layout.key_rect(button);
            const FontId key_font = CalculatorLayout::key_font(key.size());
            // A key lower than its font is high is reported without a text, but keeps its name and
            // its place.
            const bool labelled = key.height() >= Canvas::font_h(key_font);
            boxes.push_back({.kind = Kind::CONTROL,
                             .name = std::string(button.label),
                             .rect = key,
                             .text = labelled ? std::string(model_.label_of(button)) : "",
                             .font = key_font});
        }
    }
    if (layout.history_drawn()) {
        boxes.push_back({Kind::BAND, "history", layout.history_rect()});
        // The name is copied before the text is moved out, as the fields are set in the order
        // written. Swapping the two would leave the name without its text.
        for (auto& text : CalculatorPainter::history_texts(layout, model_))
            boxes.push_back({.kind = Kind::TEXT,
                             .name = text.text,
                             .rect = text.box,
                             .text = std::move(text.text),
                             .font = text.font});
    }
    return boxes;
}

// Each key of the keypad, with the first character or named key that types it; the sign has no key on the keyboard.
// While the history lies over the keypad, its button brings the keys back.
std::vector<App::Function> Calculator::functions() const {
    const CalculatorLayout layout = this->layout();
    // The second layout asks what the window would show with the history closed. Where there would
    // be no keys even then, the history is not what hides them, and its button is not offered as
    // the way back.
    const bool covered =
        layout.history_open() && !layout.is_wide() && CalculatorLayout(client_size(), false).keys_shown();
    std::vector<Function> functions;
    for (const auto& button : CalculatorKeypad::BUTTONS) {
        std::string typed;
        // The search runs up from the space, so the lowest character wins: the times key is shown
        // with "*", which comes before "X" and "x".
        for (char character = ' '; character <= '~' && typed.empty(); ++character)
            if (CalculatorKeypad::key_for(character) == button.key)
                typed = std::string(1, character);
        // Reached with typed still empty only for keys that no printable character types, such as
        // backspace and clear.
        for (const auto& [named, key] : NAMED_KEYS)
            if (typed.empty() && key == button.key)
                typed = std::string(key_name(named));
        functions.push_back(
            {std::string(button.label), {std::string(button.label)}, typed, covered ? "history button" : ""});
    }
    // A wide window shows the history beside the keypad all the time; a narrower one has its button.
    functions.push_back({"see the history", {layout.is_wide() ? "history" : "history button"}, "h"});
    return functions;
}

void Calculator::key(const KeyEvent& event) {
    // Ctrl is handled first, so that its shortcuts never reach the expression as characters or
    // toggle the history.
    if (event.ctrl)
        return control_key(event.key);
    // A wide window shows the history all the time, so H there would only change what a narrower one shows later.
    if (event.key == Key::H) {
        if (!layout().is_wide())
            toggle_history();
        return;
    }
    // A key that means nothing here returns before the flash is set and a redraw is asked for.
    const auto key = keypad_key_for(event);
    if (!key)
        return;
    highlights_.flashed = key;
    flash_until_ = Port::ticks() + FLASH_TICKS;
    // ESC and DELETE both stand for the clear key and flash it, but ESC clears everything at once,
    // while DELETE goes through activate as a click on the key does.
    if (event.key == Key::ESC)
        model_.clear_all();
    else
        model_.activate(*key);
    invalidate();
}

void Calculator::mouse(const MouseEvent& event) {
    // Events other than a press, a release or the wheel count as movement and only update what is
    // hovered.
    if (event.is_press())
        set_shown(*this, highlights_.pressed, layout().target_at(event.position()));
    else if (event.is_release())
        release(event.position());
    else if (event.is_wheel())
        scroll_history(event.wheel);
    else
        hover(event.position());
}

void Calculator::tick() {
    // Each key typed sets the end of the flash anew, so fast typing keeps the newest key lit until
    // its own time is up.
    if (Port::ticks() >= flash_until_)
        set_shown(*this, highlights_.flashed, std::nullopt);
}

void Calculator::control_key(Key key) {
    if (key == Key::C)
        copy_display();
    else if (key == Key::V)
        model_.paste(Clipboard::text());
    invalidate();
}

void Calculator::copy_display() {
    Clipboard::set_text(model_.shown());
    // The notice is built from what the clipboard holds after the copy, and does not appear if
    // that is empty.
    if (!Clipboard::empty())
        wm().notify("Copied " + Clipboard::text());
}

void Calculator::toggle_history() {
    history_open_ = !history_open_;
    invalidate();
}

void Calculator::hover(Point point) {
    set_shown(*this, highlights_.hovered, layout().target_at(point));
    // Rows are looked up apart from buttons and keys, because which row lies at a point also
    // depends on how far the history is scrolled.
    set_shown(*this, highlights_.hovered_row, layout().history_row_at(point, model_.history()));
}

// A press counts only where it began, so sliding off a key takes it back.
void Calculator::release(Point point) {
    const auto target = layout().target_at(point);
    // Asked for before the early return, since the pressed look has to go even when the release
    // does nothing.
    invalidate();
    // The exchange empties the pressed target in either case, so no press is left over for a later
    // release. A press on neither button nor key matches a release on neither, which is how the
    // history rows below are reached.
    if (std::exchange(highlights_.pressed, {}) != target)
        return;
    if (target.history_button) {
        toggle_history();
    } else if (target.key) {
        model_.activate(*target.key);
    } else if (const auto row = layout().history_row_at(point, model_.history())) {
        model_.reuse_result(*row);
        // Closing the history brings the keypad back in a narrow window, ready to go on from the
        // reused result.
        history_open_ = false;
    }
}

void Calculator::scroll_history(int steps) {
    if (!layout().history_shown())
        return;
    // The history limits the scroll itself, but has to be told how many rows the window has room
    // for.
    model_.history().scroll(steps, layout().rows_shown());
    invalidate();
}
