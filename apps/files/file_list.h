#pragma once

#include <optional>

#include "apps/files/file_catalog.h"

// The names that one Files window lists, with its filter, order, selection and scroll position.
class FileList {
public:
    const std::vector<std::string>& names() const { return names_; }
    int size() const { return count_of(names_); }
    std::optional<int> row_of(const std::string& name) const;

    int filter() const { return filter_; }
    FileOrder order() const { return order_; }
    // These two take effect with the next rebuild.
    void choose_filter(int index);
    // A second time reverses the order. Sizes start with the biggest.
    void sort_by(bool size);

    // The selection stays on its file, or in its row if that file is no longer listed.
    void rebuild(std::string_view query);
    bool is_out_of_date() const { return signature_ != FileCatalog::signature(); }
    // Rebuilds without a query, under a filter that lists the file, and selects it.
    void reveal(const std::string& name);

    int selected() const { return selected_; }
    std::optional<std::string> selected_file() const;
    // The nearest row there is, which is then scrolled into view.
    void select(int row);

    int first_row() const { return first_row_; }
    void scroll(int rows);
    void set_visible_rows(int rows);

private:
    std::vector<std::string> names_;
    std::string signature_;
    int filter_ = 0;
    FileOrder order_;
    int selected_ = 0, first_row_ = 0, visible_rows_ = 1;
};
