/*
 * Holds the listed names and keeps the selection and the scroll position within them. Changes of
 * filter or order wait for rebuild(), and changes of selection end in select(), which scrolls as
 * little as needed.
 */
#include "apps/files/file_list.h"

std::optional<int> FileList::row_of(const std::string& name) const {
    const auto found = std::ranges::find(names_, name);
    return found == names_.end() ? std::nullopt : std::optional<int>(found - names_.begin());
}

void FileList::choose_filter(int index) {
    filter_ = index;
    first_row_ = 0;
}

void FileList::sort_by(bool size) {
    // From the first order, true gives the biggest first and true again the smallest first; false
    // then gives names ascending. The right side is worked out from the old order_ before it is
    // replaced.
    order_ = {.by_size = size, .descending = size == order_.by_size ? !order_.descending : size};
}

void FileList::rebuild(std::string_view query) {
    // The name must be read before names_ is replaced, as selected_ is only an index into it.
    const auto kept = selected_file();
    names_ = FileCatalog::names(FileCatalog::FILTERS[filter_], query, order_);
    signature_ = FileCatalog::signature();
    select(kept ? row_of(*kept).value_or(selected_) : 0);
}

void FileList::reveal(const std::string& name) {
    if (!FileCatalog::FILTERS[filter_].passes(name))
        filter_ = 0;
    rebuild("");
    select(row_of(name).value_or(0));
}

std::optional<std::string> FileList::selected_file() const {
    return names_.empty() ? std::nullopt : std::optional(names_[selected_]);
}

void FileList::select(int row) {
    selected_ = std::clamp(row, 0, std::max(size() - 1, 0));
    // With 10 visible rows from row 0, selecting row 14 moves the first row to 5. The bounds are
    // in order only while visible_rows_ is at least 1.
    scroll(std::clamp(first_row_, selected_ - visible_rows_ + 1, selected_) - first_row_);
}

void FileList::scroll(int rows) {
    first_row_ = std::clamp(first_row_ + rows, 0, std::max(size() - visible_rows_, 0));
}

void FileList::set_visible_rows(int rows) {
    visible_rows_ = rows;
    select(selected_);
}
