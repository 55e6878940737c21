#include "apps/code/code.h"

#include "apps/code/code_keys.h"
#include "apps/code/code_painter.h"
#include "lib/desktop/wm.h"
#include "lib/live/live_code.h"
#include "lib/live/share_link.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

namespace {

constexpr int LINES_PER_WHEEL_STEP = 3;

} // namespace

Code::Code() {
    workspace_.size = initial_size();
}

std::string Code::title() const {
    return "Code — " + workspace_.document.file_name() + (workspace_.document.modified() ? " •" : "");
}

void Code::opened() {
    workspace_.size = client_size();
    if (loaded_)
        return;
    load(CodeDocument::untitled());
    open_file("hello.rb");
}

// The canvas keeps its picture, so a blink costs one line, and a program's output only its pane.
void Code::draw(Canvas& canvas) {
    const CodePainter painter(canvas, workspace_, cursor_lit_);
    const bool output_stale = std::exchange(output_stale_, false);
    const bool new_accent = std::exchange(drawn_accent_, Theme::accent()) != Theme::accent();
    // The list of keys lies over the editor, where a blink would draw over it.
    if (!std::exchange(full_redraw_, false) && !new_accent && !toolbar_.list_open() &&
        !(keys_.showing() && keys_rect())) {
        painter.draw_cursor_line();
        if (output_stale)
            painter.draw_output();
        return;
    }
    toolbar_.draw(canvas, {document().file_name(), document().modified(), program_.running()});
    if (workspace_.prompt.is_open())
        workspace_.prompt.draw(canvas, CodeToolbar::H);
    painter.draw_editor();
    painter.draw_output();
    // Only a toolbar with no room for the key hint has the button, and only there is the whole layout worth telling.
    if (keys_rect())
        keys_.draw(canvas, toolbar_boxes());
    if (toolbar_.list_open())
        toolbar_.draw_list(canvas, document().file_name());
}

void Code::key(const KeyEvent& event) {
    // The open file list takes every key, so that none edits the text that it hides.
    if (toolbar_.list_open()) {
        if (const auto name = toolbar_.list_key(event))
            open_file(*name);
    } else if (!(keys_rect() && keys_.key(event, toolbar_boxes(), [] {})) && !KeysButton::is_key(event)) {
        route_key(event);
    }
    hide_keys_under_list();
    workspace_.scroll_to_cursor();
    blink_.restart();
    changed();
}

void Code::mouse(const MouseEvent& event) {
    if (keys_rect() && keys_.mouse(event, toolbar_boxes(), [] {}))
        return changed();
    switch (event.kind) {
    case MouseEvent::Kind::MOVE: {
        // Both follow the pointer, whichever of them changes.
        const bool lit = toolbar_.hover(event.position(), width());
        const bool tip = keys_rect() && !toolbar_.list_open() && keys_.hover(event.position(), toolbar_boxes());
        if (!tip && !lit)
            return;
        break;
    }
    case MouseEvent::Kind::DRAG:
        if (!selecting_)
            return;
        drag(event.position());
        break;
    case MouseEvent::Kind::DOWN: press(event); break;
    case MouseEvent::Kind::UP: release(event.position()); break;
    case MouseEvent::Kind::WHEEL: wheel(event); break;
    }
    hide_keys_under_list();
    changed();
}

// The file list opens over the list of keys, which then hides: the keys act on the one list shown.
void Code::hide_keys_under_list() {
    if (toolbar_.list_open())
        keys_.hide();
}

void Code::tick() {
    if (!window_is_open())
        return;
    reload_if_changed_elsewhere();
    if (program_.finish())
        changed();
    if (live_.tick(blink_.idle_ticks()))
        changed();
    tick_blink();
}

void Code::resized(Size size) {
    workspace_.size = size;
    toolbar_.fit_list(size);
    workspace_.scroll_by(0);
    workspace_.scroll_to_cursor();
    changed();
}

void Code::closed() {
    save_if_modified();
    program_.hang_up();
    live_.stop();
}

void Code::write(std::string_view text) {
    workspace_.output.write(text);
    output_stale_ = true;
    invalidate();
}

void Code::open_file(const std::string& name) {
    if (!Velmar::files().exist(name))
        return;
    save_if_modified(); // It may be this very file.
    load_text(name, Velmar::files().read(name));
}

void Code::load_text(const std::string& name, std::string_view text) {
    load(CodeDocument(name, text));
}

void Code::load_unstored(const std::string& name, std::string_view text) {
    load(CodeDocument::unstored(name, text));
}

void Code::open_shared(const std::string& name, std::string_view text) {
    load_unstored(name, text);
    workspace_.status = "From a link: not run, not saved. Read it, then F5 runs it and Ctrl+S keeps it";
}

void Code::load(CodeDocument next) {
    save_if_modified();
    document() = std::move(next);
    workspace_.scroll = {};
    toolbar_.close_list();
    loaded_ = true;
    changed();
}

void Code::save() {
    // The file store tells the user whether the disk keeps it. A copy kept aside is told where it stays in sight, as
    // the title may be cut where the names differ.
    if (const std::optional<std::string> overtaken = document().save(Serial::Whose::about(counted_in()))) {
        wm().notify(FileVersion::kept_apart(*overtaken, document().file_name()));
        // The pane shows its newest rows, and a low one only a few: the copy's name begins a line of its own.
        const auto [changed, kept] = FileVersion::kept_apart_halves(*overtaken, document().file_name());
        workspace_.tell(changed, Theme::YELLOW);
        workspace_.tell(kept, Theme::YELLOW);
        workspace_.status = "Your version is kept as " + document().file_name();
    }
    changed();
}

// A text without unsaved edits follows its file, the cursor staying where it was. One whose file is gone stays shown,
// and is stored again when it is saved.
void Code::reload_if_changed_elsewhere() {
    if (document().modified() || !document().changed_elsewhere())
        return;
    const std::string name = document().file_name();
    const TextPosition cursor = workspace_.buffer().cursor();
    const TextPosition scroll = workspace_.scroll;
    load_text(name, Velmar::files().exist(name) ? Velmar::files().read(name) : workspace_.buffer().text());
    workspace_.buffer().move_to(cursor);
    workspace_.scroll = scroll;
    workspace_.scroll_by(0);
}

void Code::save_if_modified() {
    if (document().modified())
        save();
}

void Code::new_buffer() {
    save_if_modified(); // Its name is taken from now on.
    load(CodeDocument::untitled());
    workspace_.status = "New file";
}

void Code::share() {
    workspace_.status = ShareLink::copy(document().file_name(), workspace_.buffer().text());
    wm().notify(workspace_.status);
}

void Code::request_run() {
    if (program_.running() || live_.building())
        return;
    workspace_.prepare_run();
    if (LiveCode::is_live(workspace_.buffer().text()))
        live_.run();
    else
        program_.run();
}

void Code::route_key(const KeyEvent& event) {
    if (event.key == Key::F5)
        return request_run();
    if (event.key == Key::F8)
        return share();
    if (workspace_.prompt.key(event, workspace_.buffer()))
        return;
    if (event.is_ctrl(Key::S))
        return save();
    if (event.is_ctrl(Key::N))
        return new_buffer();
    if (event.is_ctrl(Key::O))
        return toolbar_.toggle_list(client_size());
    if (event.is_ctrl(Key::C) && program_.running())
        return program_.stop();
    if (event.is_ctrl(Key::C) && live_.building())
        return live_.stop();
    // What Esc closes takes it itself: the prompt above, the file list in key().
    if (event.key == Key::ESC && !event.ctrl)
        return;
    // What is typed is seen: an output pane open over the editor folds.
    workspace_.output_shown = CodeLayout::Output::FOLDED;
    CodeKeys(workspace_, event).apply();
}

void Code::press(const MouseEvent& event) {
    if (toolbar_.list_open()) {
        if (const auto name = toolbar_.file_under(event.position()))
            open_file(*name);
        return toolbar_.close_list();
    }
    toolbar_.press(event.position(), width());
    const CodeLayout layout = workspace_.layout();
    if (layout.output_folds() && layout.output().top_strip(CodeLayout::OUTPUT_HEADER_H).contains(event.position())) {
        using enum CodeLayout::Output;
        workspace_.output_shown = workspace_.output_shown == OPEN ? FOLDED : OPEN;
        return;
    }
    if (!layout.editor().contains(event.position()))
        return;
    workspace_.buffer().move_to(layout.position_at(event.position()));
    if (event.is_double_click())
        workspace_.buffer().select_word();
    selecting_ = true;
    blink_.restart();
}

void Code::drag(Point pointer) {
    workspace_.buffer().move_to(workspace_.layout().position_at(pointer), Selecting::YES);
    workspace_.scroll_to_cursor();
}

void Code::release(Point pointer) {
    selecting_ = false;
    const auto button = toolbar_.release(pointer, width());
    if (!button)
        return;
    switch (*button) {
    case CodeToolbar::Button::RUN: return request_run();
    case CodeToolbar::Button::SAVE: return save();
    case CodeToolbar::Button::OPEN: return toolbar_.toggle_list(client_size());
    case CodeToolbar::Button::NEW: return new_buffer();
    case CodeToolbar::Button::SHARE: return share();
    }
}

void Code::wheel(const MouseEvent& event) {
    if (toolbar_.list_open()) {
        if (toolbar_.list_wheel(event.position(), event.wheel))
            changed();
        return;
    }
    const CodeLayout layout = workspace_.layout();
    const int lines = event.wheel * LINES_PER_WHEEL_STEP;
    if (event.y >= layout.output().top())
        workspace_.output.scroll(lines, layout.output_rows());
    else
        workspace_.scroll_by(lines);
}

// Under the open list every draw is a whole one, so the cursor holds still.
void Code::tick_blink() {
    const bool lit = has_focus() && (toolbar_.list_open() || blink_.is_lit());
    if (std::exchange(cursor_lit_, lit) != lit)
        invalidate();
}

void Code::changed() {
    full_redraw_ = true;
    invalidate();
}

std::optional<Rect> Code::keys_rect() const {
    const CodeDocument& shown = workspace_.document;
    return CodeToolbar::keys_rect({shown.file_name(), shown.modified(), program_.running()}, width());
}

std::vector<App::Function> Code::functions() const {
    using enum CodeToolbar::Button;
    const auto button = [](CodeToolbar::Button which) { return fmt::format("button {}", ordinal(which)); };
    std::vector<Function> functions{{"run", {button(RUN)}, "f5"},
                                    {"save", {button(SAVE)}, "ctrl+s"},
                                    {"open", {button(OPEN)}, "ctrl+o"},
                                    {"new", {button(NEW)}, "ctrl+n"},
                                    {"share", {button(SHARE)}, "f8"}};
    // While the find prompt is open its own keys take the place of those that open a prompt, so that a small window
    // has the room to list them; what they found is told beside the field.
    if (workspace_.prompt.finding()) {
        std::vector<std::string> shows;
        if (!workspace_.prompt.note().empty())
            shows.emplace_back(CodePrompt::NOTE);
        functions.push_back({"next match", {}, "enter", "", shows});
        functions.push_back({"previous match", {}, "shift+enter", "", shows});
    } else {
        functions.push_back({"find", {}, "ctrl+f"});
        functions.push_back({"go to a line", {}, "ctrl+g"});
    }
    // A program's output must have somewhere to go at every size. Where an open prompt takes the room of the pane's
    // header, closing the prompt brings it back, and a run opens the pane over the editor.
    functions.push_back({.name = "see the output",
                         .controls = {"output"},
                         .shown_by = workspace_.layout().output().empty() ? "prompt field" : ""});
    return functions;
}

// Its buttons and the button of keys: all that the list of keys needs, without the texts of the editor.
std::vector<App::LayoutBox> Code::toolbar_boxes() const {
    std::vector<LayoutBox> boxes;
    for (const auto button : {CodeToolbar::Button::RUN, CodeToolbar::Button::SAVE, CodeToolbar::Button::OPEN,
                              CodeToolbar::Button::NEW, CodeToolbar::Button::SHARE})
        if (const auto box = CodeToolbar::shown_rect(button, width()))
            boxes.push_back({.kind = LayoutBox::Kind::CONTROL,
                             .name = fmt::format("button {}", ordinal(button)),
                             .rect = *box,
                             .text = std::string(CodeToolbar::label(button))});
    if (const auto keys = keys_rect())
        keys_.tell(boxes, functions(), *keys, client_rect());
    return boxes;
}

std::vector<App::LayoutBox> Code::layout_boxes() const {
    using Kind = LayoutBox::Kind;
    const CodeLayout layout = workspace_.layout();
    std::vector<LayoutBox> boxes{{Kind::BAND, "editor", layout.editor()}, {Kind::BAND, "output", layout.output()}};
    std::ranges::move(toolbar_boxes(), std::back_inserter(boxes));
    std::vector<CodeText> texts = CodeToolbar::texts(
        {workspace_.document.file_name(), workspace_.document.modified(), program_.running()}, layout.size.width);
    if (workspace_.prompt.is_open()) {
        boxes.push_back({.kind = Kind::CONTROL,
                         .name = "prompt field",
                         .rect = workspace_.prompt.field_box(CodeToolbar::H, layout.size.width)});
        std::ranges::move(workspace_.prompt.texts(CodeToolbar::H, layout.size.width), std::back_inserter(texts));
    }
    std::ranges::move(CodePainter::editor_texts(workspace_), std::back_inserter(texts));
    std::ranges::move(CodePainter::output_texts(workspace_), std::back_inserter(texts));
    for (CodeText& text : texts) {
        const bool hint = text.name == "key hint" || text.name == "prompt hint";
        boxes.push_back({.kind = Kind::TEXT,
                         .name = std::move(text.name),
                         .rect = text.box,
                         .text = std::move(text.text),
                         .font = text.font,
                         .cut = text.clipped ? LayoutBox::Cut::CLIPPED : LayoutBox::Cut::NEVER,
                         .writes = hint ? LayoutBox::Writes::KEYS : LayoutBox::Writes::CONTENT});
    }
    if (toolbar_.list_open())
        boxes.push_back({.kind = Kind::POPUP,
                         .name = "file list",
                         .rect = toolbar_.list_rect(),
                         .owner = fmt::format("button {}", ordinal(CodeToolbar::Button::OPEN))});
    return boxes;
}
