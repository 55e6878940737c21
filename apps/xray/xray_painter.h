#pragma once

#include "apps/xray/xray_browser.h"

class XrayMap;

// Paints the X-ray's window: the two strips, and between them the three panes or the map.
class XrayPainter {
public:
    XrayPainter(Canvas& canvas, const XrayBrowser& browser) : XrayPainter(browser) { canvas_ = &canvas; }
    // One that only tells where it would draw.
    explicit XrayPainter(const XrayBrowser& browser)
        : browser_(browser), layout_(browser.layout()), totals_(browser.data().summary()) {}

    void draw_list_mode();
    void draw_map_mode(XrayMap& map);
    // Each text and control of the strips, and in list mode of the panes, as drawn.
    std::vector<App::LayoutBox> boxes(bool map_mode) const;

private:
    struct Row {
        std::string_view label;
        std::string detail;
        bool untyped = false;
    };
    // A line of text as drawn: cut to its room, at its corner.
    struct Line {
        Point corner;
        std::string text;
        FontId font;

        Rect box() const { return Rect::at(corner, {Canvas::text_w(text, font), Canvas::font_h(font)}); }
    };

    void draw_summary(std::string_view button_label, bool list_mode);
    void draw_status(const Line& hint);
    void draw_pane(XrayPane pane);
    void draw_list(XrayPane pane, const XrayList& list, Row (XrayPainter::*row_at)(int) const);
    void draw_row(Rect box, const Row& row);
    void draw_listing();

    // The buttons' labels, empty for a button not shown.
    std::string_view map_label(bool map_mode) const { return map_mode ? "List" : "Map"; }
    std::string_view sort_label() const;
    Line summary_line(bool list_mode) const;
    Line hint_line(bool map_mode) const;
    // A row's label and detail.
    std::pair<Line, Line> row_lines(Rect box, const Row& row) const;
    Point listing_title_corner() const;
    Line facts_line() const;

    Row class_row(int position) const;
    Row member_row(int position) const;
    std::string summary() const;
    std::string method_detail(const XrayMethod& method) const;
    std::string listing_title() const;
    std::string listing_facts() const;
    std::string code_fact(const XrayMethod& method) const;

    Canvas* canvas_ = nullptr;
    const XrayBrowser& browser_;
    const XrayLayout& layout_;
    const XrayData::Summary& totals_;
};
