#pragma once

#include <optional>
#include <string>
#include <vector>

#include "apps/notes/notes_layout.h"

// The notes that a window lists: those whose saved text holds the query, in any letter case.
struct NoteList {
    void refresh(const NotesLayout& layout);
    void scroll(int rows, const NotesLayout& layout);
    std::optional<int> index_of(const std::string& name) const;
    std::optional<int> item_at(Point point, const NotesLayout& layout) const;

    std::string query;
    bool searching = false; // Keys go to the query.
    std::vector<std::string> names;
    int first_row = 0;
};
