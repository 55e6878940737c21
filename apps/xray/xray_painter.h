#pragma once

#include "apps/xray/xray_browser.h"

class XrayMap;

// Paints the X-ray's window: the two strips, and between them the three panes or the map.
class XrayPainter {
public:
    XrayPainter(Canvas& canvas, const XrayBrowser& browser)
        : canvas_(canvas), browser_(browser), layout_(browser.layout()), totals_(browser.data().summary()) {}

    void draw_list_mode();
    void draw_map_mode(XrayMap& map);

private:
    struct Row {
        std::string_view label;
        std::string detail;
        bool untyped = false;
    };

    void draw_summary(std::string_view map_label, Rect sort_button);
    void draw_status(std::string_view hint);
    void draw_pane(XrayPane pane);
    void draw_list(XrayPane pane, const XrayList& list, Row (XrayPainter::*row_at)(int) const);
    void draw_row(Rect box, const Row& row);
    void draw_listing();

    Row class_row(int position) const;
    Row member_row(int position) const;
    std::string summary() const;
    std::string method_detail(const XrayMethod& method) const;
    std::string listing_title() const;
    std::string listing_facts() const;
    std::string code_fact(const XrayMethod& method) const;

    Canvas& canvas_;
    const XrayBrowser& browser_;
    const XrayLayout& layout_;
    const XrayData::Summary& totals_;
};
