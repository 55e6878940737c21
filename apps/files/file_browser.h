#pragma once

#include "apps/files/file_list.h"
#include "apps/files/file_preview.h"
#include "lib/ui/text_field.h"

// The state of a Files window and all that can be done in it, whether by key or by pointer.
//
// Other apps change the files at any time. So a rename or a deletion holds on to the name for which it began, and
// every change first looks whether its file is still there.
class FileBrowser {
public:
    static constexpr int QUERY_LIMIT = 40, NAME_LIMIT = 60;

    FileList& list() { return list_; }
    const FileList& list() const { return list_; }
    FilePreview& preview() { return preview_; }
    const FilePreview& preview() const { return preview_; }

    void refresh();
    // Catches up with the file store, and answers whether anything shown has changed.
    bool poll();
    void reveal(const std::string& name);
    // An open preview follows.
    void select_row(int row);
    void open_selected();
    void toggle_preview();
    void close_preview_or_search();
    void new_file();
    void duplicate_selected();

    const TextField& search_field() const { return search_; }
    bool is_searching() const { return searching_; }
    void set_searching(bool searching) { searching_ = searching; }
    void select_query() { search_.select_all(); }
    void search_key(const KeyEvent& event);

    const std::optional<std::string>& renaming() const { return renaming_; }
    const TextField& rename_field() const { return rename_; }
    void start_rename();
    void rename_key(const KeyEvent& event);
    void commit_rename();

    const std::optional<std::string>& deleting() const { return deleting_; }
    void ask_delete() { deleting_ = list_.selected_file(); }
    void cancel_delete() { deleting_.reset(); }
    void confirm_delete();

private:
    void let_go_of_missing_files();

    FileList list_;
    FilePreview preview_;
    TextField search_{"", QUERY_LIMIT}, rename_{"", NAME_LIMIT};
    bool searching_ = false;
    std::optional<std::string> renaming_, deleting_;
};
