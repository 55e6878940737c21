/*
 * Routes the window's events to the file list, the colour mixer, the controls or the picture. The
 * layout is worked out anew from the client size at each use. The controls are drawn once into
 * chrome_ and reused: what alters their look must call changed_chrome, while a change to the
 * picture alone needs only invalidate. Mouse and key events run inside refusing, which turns a
 * failed allocation into a notice. The boxes from layout_boxes also serve the keys button, both
 * for its drawing and for its events.
 */
#include "apps/paint/paint.h"

#include <new>

#include <fmt/core.h>

#include "apps/paint/paint_painter.h"
#include "lib/base/text.h"
#include "lib/desktop/wm.h"
#include "lib/system/velmar.h"

namespace {

constexpr int SCROLL_STEP = 40;

// The notice itself needs memory to be put together. This is called from catch blocks, so a second
// failure ends here and the notice is left out.
void tell_short_of_memory(std::string_view act, std::string_view what) {
    try {
        Velmar::wm().notify(fmt::format("Not enough memory to {}{}", act, what));
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

std::string Paint::title() const {
    const std::string& name = state_.document.name();
    try {
        return name.empty() ? "Paint" : "Paint — " + name;
    } catch (const std::bad_alloc&) {
        // Short enough for the string's own buffer in the usual libraries, so this needs no
        // memory.
        return "Paint";
    }
}

// Only std::bad_alloc is caught. The handler may have got part of the way, so the controls are
// redrawn before the user is told. The act and its object are joined without a space, so an act
// followed by a name ends in one: "open " and "sky.paint" give "Not enough memory to open
// sky.paint".
template <class Handler>
void Paint::refusing(std::string_view act, std::string_view what, Handler&& handler) {
    try {
        handler();
    } catch (const std::bad_alloc&) {
        changed_chrome();
        tell_short_of_memory(act, what);
    }
}

void Paint::opened() {
    refusing("name the new picture", "", [this] { state_.document.propose_name(); });
}

void Paint::open_file(const std::string& name) {
    refusing("open ", name, [&] { state_.document.load(name, state_.editor); });
    changed_chrome();
}

// What a draw short of memory leaves out is drawn by the next; the user is told once.
void Paint::draw(Canvas& canvas) {
    try {
        draw_window(canvas);
        draw_refused_ = false;
    } catch (const std::bad_alloc&) {
        chrome_.reset();
        // The exchange answers false only for the first failure in a row, so three failed draws
        // give one notice.
        if (!std::exchange(draw_refused_, true))
            tell_short_of_memory("draw the whole window", "");
    }
}

// The controls are kept drawn apart, or drawn straight onto the window where there is no room for that.
void Paint::draw_window(Canvas& canvas) {
    // The exchange runs on every draw, outside the condition below, so that the accent is noted
    // even where the size alone would call for a redraw.
    const bool new_accent = std::exchange(chrome_accent_, Theme::accent()) != Theme::accent();
    if (!chrome_ || chrome_->size() != canvas.size() || new_accent) {
        chrome_.reset();
        try {
            PaintPainter(chrome_.emplace(canvas.size()), state_).draw_chrome();
        } catch (const std::bad_alloc&) {
            // The canvas may exist already when drawing onto it fails; if kept, it would be shown
            // half drawn from then on.
            chrome_.reset();
        }
    }
    if (chrome_)
        canvas.draw(*chrome_, {});
    else
        PaintPainter(canvas, state_).draw_chrome();
    // Drawn afresh each time, which is why a stroke needs no new chrome_.
    PaintPainter(canvas, state_).draw_picture();
    if (!layout().keys.empty())
        keys_.draw(canvas, layout_boxes());
}

void Paint::changed_chrome() {
    chrome_.reset();
    invalidate();
}

void Paint::scroll_view(Point step) {
    // An empty step still clamps, which is how a resize brings the view back within its bounds.
    state_.view = layout().clamp_view(state_.view + step);
    invalidate();
}

void Paint::mouse(const MouseEvent& event) {
    refusing("do that", "", [&] {
        if (!layout().keys.empty() && keys_.mouse(event, layout_boxes(), [this] { invalidate(); }))
            return;
        switch (event.kind) {
        case MouseEvent::Kind::DOWN: return press(event);
        case MouseEvent::Kind::DRAG: return drag(event.position());
        case MouseEvent::Kind::UP: return release();
        case MouseEvent::Kind::MOVE: return hover(event.position());
        case MouseEvent::Kind::WHEEL: return wheel(event);
        }
    });
}

// Under the open file list the wheel scrolls the list and leaves the picture where it is.
void Paint::wheel(const MouseEvent& event) {
    if (!state_.files.is_open())
        return scroll_view({0, event.wheel * SCROLL_STEP});
    // The list scrolls first, so that hover looks at the row now under the pointer. Hover also
    // stands first in the condition below, or a scroll would skip it.
    const bool scrolled = state_.files.wheel(event.wheel);
    if (state_.files.hover(event.position()) || scrolled)
        changed_chrome();
}

void Paint::hover(Point pointer) {
    if (!layout().keys.empty() && !state_.files.is_open() && !state_.picker.is_open() &&
        keys_.hover(pointer, layout_boxes()))
        invalidate();
    if (state_.files.is_open() && state_.files.hover(pointer))
        return changed_chrome();
    const bool covered = state_.files.is_open() || state_.picker.is_open();
    const PaintControl control = covered ? PaintControl() : layout().control_at(pointer);
    if (std::exchange(state_.hover, control) != control)
        changed_chrome();
}

// An open file list takes every press, also one outside it, and closes. The mixer takes only those
// inside it; one outside closes it and goes on to what it hits. Text being typed is committed
// before that, because the press may change the pen that the text is drawn with or, in the
// picture, the place where it starts. A press on Undo then takes back that text first.
void Paint::press(const MouseEvent& event) {
    const Point pointer = event.position();
    changed_chrome();
    if (state_.files.is_open())
        return press_file_list(pointer);
    if (state_.picker.is_open() && state_.picker.press(pointer))
        return use_mixed_color();
    state_.picker.close();
    state_.editor.commit_text();

    if (!layout().area.contains(pointer)) {
        press_control(layout().control_at(pointer));
    } else if (event.is_left_press()) {
        state_.editing_name = false;
        state_.editor.press(in_picture(pointer));
    } else {
        panned_from_ = pointer;
    }
}

void Paint::press_file_list(Point pointer) {
    const auto name = state_.files.item_at(pointer);
    state_.files.close();
    pick_file(name);
}

void Paint::pick_file(const std::optional<std::string>& name) {
    if (name)
        open_file(*name);
}

void Paint::press_control(PaintControl control) {
    using enum PaintControl::Kind;
    PaintPen& pen = state_.editor.pen();
    state_.editing_name = control.kind == NAME;
    switch (control.kind) {
    case TOOL: pen.tool = PaintTool(control.index); break;
    case SIZE: pen.size = control.index; break;
    case SWATCH: pen.color = pen.swatch_color(control.index); break;
    case OPEN: return open_file_list();
    case SAVE: return save_file();
    case UNDO: return state_.editor.undo();
    case CLEAR: return state_.editor.clear();
    case MIX: return state_.picker.open(layout().picker_rect(), pen.color);
    case NAME:
    case NONE: break;
    }
}

void Paint::drag(Point pointer) {
    if (panned_from_) {
        // The picture follows the hand, so the view moves the other way: a pointer going from x =
        // 100 to 90 asks for a step of +10. Each step counts from the last position, so after
        // pushing against an edge the view turns back at once.
        scroll_view(*panned_from_ - pointer);
        panned_from_ = pointer;
    } else if (state_.picker.drag(pointer.x)) {
        use_mixed_color();
    } else if (state_.editor.is_dragging()) {
        state_.editor.drag(in_picture(pointer));
        invalidate();
    }
}

void Paint::release() {
    panned_from_.reset();
    state_.picker.release();
    // Asked before the editor's release, which ends the drag and draws a line, rectangle or
    // ellipse into the picture.
    if (state_.editor.is_dragging())
        invalidate();
    state_.editor.release();
}

void Paint::use_mixed_color() {
    PaintPen& pen = state_.editor.pen();
    // Kept in custom_color too, as a press on a swatch replaces only the pen's color.
    pen.color = pen.custom_color = state_.picker.color();
    changed_chrome();
}

// The order of the tests decides who gets the key. Escape and the Ctrl keys come before the name
// and the text, so they work while either is typed; plain letters reach the tools only when
// neither is. A key that the keys button takes returns early, without a redraw of the controls.
void Paint::key(const KeyEvent& event) {
    refusing("do that", "", [&] {
        // The open file list takes every key, so that none changes the picture or the controls that it hides.
        if (state_.files.is_open())
            pick_file(state_.files.key(event));
        else if (!layout().keys.empty() && keys_.key(event, layout_boxes(), [this] { invalidate(); }))
            return;
        else if (event.key == Key::ESC)
            cancel();
        else if (event.ctrl)
            control_key(event.key);
        else if (state_.editing_name && event.key == Key::ENTER)
            state_.editing_name = false;
        else if (state_.editing_name)
            state_.document.edit_name(event);
        else if (state_.editor.is_typing())
            state_.editor.type(event);
        else
            plain_key(event);
        changed_chrome();
    });
}

void Paint::control_key(Key key) {
    switch (key) {
    case Key::S: return save_file();
    case Key::O: return open_file_list();
    case Key::Z: return state_.editor.undo();
    case Key::DELETE: return state_.editor.clear();
    default: break;
    }
}

void Paint::plain_key(const KeyEvent& event) {
    if (const auto arrow = event.arrow())
        return scroll_view({arrow->x * SCROLL_STEP, arrow->y * SCROLL_STEP});
    // The place of a letter in TOOL_KEYS is the number of its tool, so the two must keep the same
    // order. An empty text would be found at 0, hence the test for a printable key.
    const size_t tool = PaintPen::TOOL_KEYS.find(Text::downcase(event.text()));
    if (event.is_printable() && tool != std::string_view::npos)
        state_.editor.pen().tool = PaintTool(tool);
    // And the swatches a letter that no tool takes, for a window whose list of keys lies over them.
    if (event.key == Key::C)
        state_.editor.pen().take_next_swatch();
    // The sizes have their digits, which no tool takes, for a window too small to show them.
    if (const size_t size = PaintPen::SIZE_KEYS.find(event.text());
        event.is_printable() && size != std::string_view::npos)
        state_.editor.pen().size = static_cast<int>(size);
}

// Typed text is dropped, not committed, so cancelling leaves the picture as it was.
void Paint::cancel() {
    state_.files.close();
    state_.picker.close();
    state_.editing_name = false;
    state_.editor.drop_text();
}

// An open list or mixer moves with the button that it hangs from.
void Paint::resized(Size) {
    scroll_view({});
    if (state_.picker.is_open())
        state_.picker.move_to(layout().picker_rect());
    // A list that cannot be laid out again closes rather than hang where the window no longer is.
    refusing("list the pictures", "", [this] {
        try {
            if (state_.files.is_open())
                open_file_list();
        } catch (const std::bad_alloc&) {
            state_.files.close();
            throw;
        }
    });
}

// Over the list of keys, which then hides: the keys act on the one list shown.
void Paint::open_file_list() {
    // Read before anything changes, so that running out of memory here leaves the list of keys as
    // it was.
    std::vector<std::string> names = PaintDocument::saved_pictures();
    keys_.hide();
    state_.files.open(std::move(names), layout().file_list_room());
}

void Paint::save_file() {
    state_.editor.commit_text();
    state_.document.save(state_.editor.image(), Serial::Whose::about(counted_in()));
}

// A colour is picked from any swatch or mixed from the colour's tile; the tools have their letters.
std::vector<App::Function> Paint::functions() const {
    // The strings in controls must match the names that layout_boxes gives. Those count from 0,
    // while the sizes the user reads count from 1: "brush size 1" belongs to the box "size 0".
    Function colour{"choose a colour", {"colour"}, "c"};
    for (int index = 0; index < PaintPen::SWATCHES; ++index)
        colour.controls.push_back(fmt::format("swatch {}", index));
    std::vector<Function> functions{colour};
    for (int index = 0; index < count_of(PaintPen::SIZES); ++index)
        functions.push_back({fmt::format("brush size {}", index + 1),
                             {fmt::format("size {}", index)},
                             std::string(1, PaintPen::SIZE_KEYS[index])});
    // Each tool has its letter, which the list of keys writes where it lies over the tools.
    for (int index = 0; index < count_of(PaintPen::TOOL_LABELS); ++index)
        functions.push_back({fmt::format("{} tool", Text::downcase(PaintPen::TOOL_LABELS[index])),
                             {std::string(PaintPen::TOOL_LABELS[index])},
                             std::string(1, PaintPen::TOOL_KEYS[index])});
    functions.insert(functions.end(), {{"open", {"Open"}, "ctrl+o"},
                                       {"save", {"Save"}, "ctrl+s"},
                                       {"undo", {"Undo"}, "ctrl+z"},
                                       {"clear", {"Clear"}, "ctrl+delete"}});
    return functions;
}

std::vector<App::LayoutBox> Paint::layout_boxes() const {
    using enum LayoutBox::Kind;
    const PaintLayout layout = this->layout();
    std::vector<LayoutBox> boxes{{CONTROL, "picture", layout.area},
                                 {CONTROL, "file name", layout.name_field},
                                 {CONTROL, "colour", layout.color_tile}};
    for (const auto& [name, box, label] : {std::tuple{"Open", layout.open, "Open ▼"},
                                           {"Save", layout.save, "Save"},
                                           {"Undo", layout.undo, "Undo"},
                                           {"Clear", layout.clear, "Clear"}})
        boxes.push_back({.kind = CONTROL, .name = name, .rect = box, .text = box.empty() ? "" : label});
    // Only the tools of a tall window have labels under their icons.
    for (int index = 0; index < count_of(PaintPen::TOOL_LABELS); ++index) {
        const std::string_view label = PaintPen::TOOL_LABELS[index];
        const Rect box = layout.tool(index);
        boxes.push_back({.kind = CONTROL,
                         .name = std::string(label),
                         .rect = box,
                         .text = layout.tall && !box.empty() ? std::string(label) : std::string(),
                         .font = Gfx::SMALL});
    }
    for (int index = 0; index < layout.sizes.count(); ++index)
        boxes.push_back({CONTROL, fmt::format("size {}", index), layout.size(index)});
    for (int index = 0; index < PaintPen::SWATCHES; ++index)
        boxes.push_back({CONTROL, fmt::format("swatch {}", index), layout.swatch(index)});
    if (!layout.keys.empty())
        keys_.tell(boxes, functions(), layout.keys, client_rect());
    // The owner is the first of these controls that the layout has room for, so a window too small
    // for the Open button still names one.
    if (state_.files.is_open())
        boxes.push_back({.kind = POPUP,
                         .name = "file list",
                         .rect = state_.files.rect(),
                         .owner = !layout.open.empty()         ? "Open"
                                  : !layout.name_field.empty() ? "file name"
                                                               : "Clear"});
    if (state_.picker.is_open())
        boxes.push_back({.kind = POPUP, .name = "colour mixer", .rect = state_.picker.rect(), .owner = "colour"});
    return boxes;
}
