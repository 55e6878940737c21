/*
 * Gives Ruby programs the event classes, the UI helpers that measure, wrap and draw text or
 * controls, and the clipboard. Calls whose work grows with their text first move it into a Kept or
 * KeptText, then hand Paced::take_turn down to the native code, which may pause there. The text
 * therefore has to be owned that way before the native call begins. An omitted font means Gfx::UI
 * throughout.
 */
#include "lib/base/numbers.h"
#include "lib/input/key_event.h"
#include "lib/input/mouse_event.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/bindings/conversions.h"
#include "lib/live/bindings/paced.h"
#include "lib/ui/clipboard.h"
#include "lib/ui/ui.h"

using Tessarine::Class, Tessarine::Module, Tessarine::Printable, Tessarine::Value;

namespace {

// The rows go straight into the array that is answered, which the stack keeps as it keeps the call's scratch.
template <typename Wrap>
Value wrapped(Printable&& shown, const Wrap& wrap) {
    const Paced::Kept text = Paced::kept(std::move(shown));
    // The scratch line is kept like the text, since a pause can come while it is in use and a task
    // killed there never runs this frame's destructors.
    const Paced::Kept line(std::make_shared<std::string>());
    const Value rows = Tessarine::Native::new_array();
    wrap(*text, *line,
         [&rows](std::string_view row) { Tessarine::Native::append(rows, Tessarine::Native::from_string(row)); });
    return rows;
}

Value wrap(Printable shown, int columns) {
    // Capturing by reference holds because wrapped calls the lambda before it returns, while
    // columns is still in this frame.
    return wrapped(std::move(shown), [&](std::string_view text, std::string& line, const UI::TakeRow& take) {
        UI::wrap_each(text, columns, line, take, &Paced::take_turn);
    });
}

// Breaks by the room that the text takes in the font, where wrap breaks by a number of columns.
// Nothing is drawn on the canvas.
Value wrap_to(Canvas&, Printable shown, int room, AnyFont font) {
    return wrapped(std::move(shown), [&](std::string_view text, std::string& line, const UI::TakeRow& take) {
        UI::wrap_to_each(text, room, font.value_or(Gfx::UI), line, take, &Paced::take_turn);
    });
}

void bind_events() {
    Class<KeyEvent>("KeyEvent")
        .def("inspect", [](const KeyEvent& event) { return fmt::format("#<KeyEvent {}>", event.name()); })
        .def<&KeyEvent::name>("name")
        .def<&KeyEvent::text>("char")
        .def<&KeyEvent::shift>("shift")
        .def<&KeyEvent::ctrl>("ctrl")
        .def<&KeyEvent::alt>("alt");

    // The button goes to Ruby through ordinal, while the kind goes by its name.
    Class<MouseEvent>("MouseEvent")
        .def("inspect",
             [](const MouseEvent& e) { return fmt::format("#<MouseEvent {} {},{}>", e.kind_name(), e.x, e.y); })
        .def<&MouseEvent::kind_name>("kind")
        .def<&MouseEvent::x>("x")
        .def<&MouseEvent::y>("y")
        .def("button", [](const MouseEvent& event) { return ordinal(event.button); })
        .def<&MouseEvent::wheel>("wheel")
        .def<&MouseEvent::clicks>("clicks");
}

bool inside(const std::vector<int>& rect, int x, int y) {
    // Ruby may pass an array of any length, and a shorter one would be read past its end below.
    if (rect.size() != 4)
        throw ArgumentError("a rectangle is [x, y, width, height]");
    return Rect::at(rect[0], rect[1], rect[2], rect[3]).contains(x, y);
}

int64_t text_fit(Canvas& canvas, Coordinate x, Coordinate y, Printable shown, Coordinate room, Color color,
                 AnyFont font) {
    const Paced::KeptText text(std::move(shown));
    // The shortened text is a new string and is kept in its own right, because drawing it can
    // pause too. Measuring and drawing must use the same font, or the text would no longer match
    // the room it was cut for.
    const Paced::KeptText fitted(Printable{UI::ellipsis(*text, room.value, font.value_or(Gfx::UI), &Paced::take_turn)});
    return canvas.text({x.value, y.value}, *fitted, color, font.value_or(Gfx::UI), &Paced::take_turn);
}

void scrollbar(Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h, int first, int shown,
               int total) {
    UI::scrollbar(canvas, whole_area(x, y, w, h), first, shown, total);
}

void focus_ring(Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h,
                std::optional<Coordinate> radius) {
    // Only an omitted radius becomes CONTROL_RADIUS; a radius of 0 is passed on as 0.
    UI::focus_ring(canvas, whole_area(x, y, w, h), radius.value_or(Coordinate{UI::CONTROL_RADIUS}).value);
}

int64_t disabled_button(Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h, Printable label) {
    // A label shorter than CHARACTERS_PER_PACE stays in the frame, and a longer one is held where
    // a killed task lets go of it.
    const Paced::KeptText kept(std::move(label));
    return UI::disabled_button(canvas, whole_area(x, y, w, h), *kept, &Paced::take_turn);
}

} // namespace

void Bindings::bind_widgets() {
    bind_events();
    Module("UI")
        .constant("FOCUS", UI::FOCUS)
        .constant("ELLIPSIS", UI::ELLIPSIS)
        .def<&UI::mono_w>("mono_w")
        .def<&inside>("inside?")
        .def("ellipsis",
             [](Canvas&, Printable shown, int room, AnyFont font) {
                 // The text must outlive each pause that ellipsis takes while reading it.
                 const Paced::KeptText text(std::move(shown));
                 return UI::ellipsis(*text, room, font.value_or(Gfx::UI), &Paced::take_turn);
             })
        .def<&wrap>("wrap")
        .def<&wrap_to>("wrap_to")
        .def<&text_fit>("text_fit")
        .def<&scrollbar>("scrollbar")
        .def<&focus_ring>("focus_ring")
        .def<&disabled_button>("disabled_button");
    // Setting the text takes no turns, unlike the UI calls above that are given text.
    Module("Clipboard")
        .def<&Clipboard::text>("text")
        .def("text=", [](const Printable& copied) { Clipboard::set_text(copied.text); })
        .def<&Clipboard::empty>("empty?")
        .def<&Clipboard::copies>("copies");
}
