#pragma once

#include <functional>

#include "apps/xray/data/xray_data.h"
#include "lib/desktop/app.h"
#include "lib/gfx/canvas.h"

// The text of the X-ray's right pane: a class's overview, or a method's signature, source and machine code. It is
// wrapped once, when something is shown, so drawing only visits the rows in view.
class XrayListing {
public:
    static constexpr int PAD = 14, LINE_H = 18, GUTTER_CHARS = 5;
    static constexpr Color UNTYPED_COLOR = 0xFFFF6B6B;

    enum class Kind { HEADING, NOTE, TYPES, CODE };

    struct Row {
        std::string gutter, text;
        Kind kind;

        bool operator==(const Row&) const = default;
    };

    // "999 B", "1.0 KB", "3.5 MB".
    static std::string bytes_text(int bytes);
    // The rows of one page.
    static int rows_in(int height) { return std::max((height - PAD) / LINE_H, 1); }

    // Sets the width of the pane for what is shown next, and answers its columns.
    int fit(int width);
    void show_class(const XrayClass& shown, std::span<const std::string> fields, const XrayData::Summary& summary);
    void show_method(const XrayMethod& method, std::string_view body);

    std::span<const Row> rows() const { return rows_; }
    int size() const { return count_of(rows_); }
    void draw(Canvas& canvas, Rect area, int first) const;
    // The texts of the rows that lie whole in the area, as drawn. The area's edge cuts a row that is wider.
    std::vector<App::LayoutBox> boxes(Rect area, int first) const;

private:
    void heading(std::string text);
    void note(std::string text);
    void wrapped(std::string gutter, std::string_view line, Kind kind);
    // Calls back with each row's box, from `first` on, while its top is in the area.
    void each_row(Rect area, int first, const std::function<void(Rect, const Row&)>& visit) const;

    int columns_ = 80;
    std::vector<Row> rows_;
};
