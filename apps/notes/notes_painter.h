#pragma once

#include <set>

#include "apps/notes/note_list.h"
#include "apps/notes/note_view.h"
#include "apps/notes/shown_note.h"
#include "lib/gfx/canvas.h"

// What the pointer is over in a Notes window.
struct NotesHover {
    std::optional<int> item;
    bool new_button = false, delete_button = false;

    bool operator==(const NotesHover&) const = default;
};

// All that a Notes window shows.
struct NotesState {
    // The list marks the notes that this window kept aside as the user's version, so that the user can tell them from
    // the ones that took their place, which may begin alike. A word short enough for the narrowest list.
    static constexpr std::string_view YOURS = "Yours";

    NoteList list;
    std::set<std::string> kept_aside;
    ShownNote note;
    NoteView view;
    NotesHover hover;
};

// Draws a Notes window once.
class NotesPainter {
public:
    NotesPainter(Canvas& canvas, const NotesState& state) : canvas_(canvas), state_(state), layout_{canvas.size()} {}

    void draw();
    // Where a row marks the note that it shows as the user's version, before its preview, as far as the row's clip
    // lets it show.
    static Rect mark_rect(Rect row);

private:
    void draw_search();
    void draw_list();
    void draw_item(int item, Rect row);
    void draw_header();
    void draw_paper();
    void draw_line(int line, Point place);

    Canvas& canvas_;
    const NotesState& state_;
    const NotesLayout layout_;
};
