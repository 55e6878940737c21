/*
 * Ties the window's events to one NotesState: the handlers change it, and a NotesPainter made anew
 * for each draw reads it. The layout is not stored but worked out from the current window size, so
 * it cannot lag behind a resize.
 */
#pragma once

#include "apps/notes/notes_painter.h"
#include "lib/desktop/app.h"
#include "lib/platform/port.h"

// The notes app: a list of notes to search, and one of them on paper, which saves itself when the typing pauses.
class Notes final : public App {
public:
    // Counted from the last key, not from the first unsaved edit.
    static constexpr Ticks SAVE_DELAY = 80;

    std::string title() const override { return "Notes"; }
    std::string icon_glyph() const override { return "■"; }
    Color icon_color() const override { return 0xFFEAB308; }
    Size initial_size() const override { return {760, 470}; }

    void opened() override { open_first_note(); }
    void closed() override { leave_note(); }
    void tick() override;
    void resized(Size) override { state_.view.fit(buffer(), layout()); }
    void draw(Canvas& canvas) override { NotesPainter(canvas, state_).draw(); }
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;

    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

    const NotesState& state() const { return state_; }

private:
    NotesLayout layout() const { return {client_size()}; }
    TextBuffer& buffer() { return state_.note.buffer(); }
    void refresh_list();
    void scroll_to_cursor();

    void reload_if_changed_elsewhere();
    void leave_note();
    void tell_kept_apart(const std::optional<std::string>& overtaken);
    void open_first_note();
    void open_note(std::string name);
    void show(std::string name);
    void new_note();
    void delete_note();
    void save();

    void control_key(Key key);
    void search_key(const KeyEvent& event);
    void end_search();
    void edit_key(const KeyEvent& event);

    NotesHover hover_at(Point pointer) const;
    void press(const MouseEvent& event);
    void point_into_text(Point pointer, Selecting selecting);
    void wheel(const MouseEvent& event);

    NotesState state_;
    // The tick from which a modified note may be saved; every key moves it on.
    Ticks save_at_ = 0;
    // The last answer tick() got, kept so that it asks for a redraw only when the answer changes.
    bool shown_in_memory_ = false;
    // True from a press on the paper to the release of the button.
    bool selecting_ = false;
};
