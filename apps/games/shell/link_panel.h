#pragma once

#include <optional>
#include <span>

#include "apps/games/shell/focus_order.h"
#include "apps/games/shell/panel_flow.h"
#include "lib/desktop/app.h"

// A modal panel over a window, with a scrolling body that has links in it. Choosing a link copies its address.
// The window opens and closes it and passes on the input meanwhile; a subclass gives its measures and its content.
class LinkPanel {
public:
    struct Link {
        std::string_view label;
        std::string_view url;
    };

    struct Metrics {
        bool compact;
        Size largest;
        int margin; // to the window's edges
        int pad;    // inside the panel
        int title_h;
        int scrollbar_w;
        int body_overhang; // how far drawing may reach above and below the body
        int link_row_h;
        int link_gap; // between a link's row and its address
        int scroll_unit;
        int wheel_step;
        PanelFlow::Style text;
    };

    static constexpr std::string_view LINK_NOTE = "Choosing a link copies it to the clipboard.";

    LinkPanel(const LinkPanel&) = delete;
    virtual ~LinkPanel() = default;

    bool is_open() const { return open_; }
    // Each time at the top, on the first link and without a status.
    virtual void open();
    virtual void close();

    // Tab, the arrows, the paging keys, Enter, Space and the links' numbers.
    void key(const KeyEvent& event);
    void hover(Point pointer);
    void clear_hover();
    void wheel(int steps) { scroll_by(steps * metrics().wheel_step); }
    // Answers false for a press beside the panel, on which the window closes it.
    bool press(Point pointer);
    void draw(Canvas& canvas);

    int scroll() const { return scroll_; }
    int max_scroll() const { return page().max_scroll; }
    int focus() const { return focus_.index(); }
    const std::string& status() const { return status_; }

    Rect panel_rect() const;
    // The panel without its padding, and the band of that in which the content scrolls.
    Rect inner_rect() const { return panel_rect().inset(metrics().pad); }
    Rect body_rect() const;
    int body_w() const;
    // Where a link's row lies in the window, which can be outside the body.
    Rect link_rect(int index) const;
    std::optional<int> link_at(Point pointer) const;
    // The link rows and the lines that the body shows whole; the others are scrolled past its edges, which cut them.
    std::vector<App::LayoutBox> body_boxes() const;

protected:
    // What the links refer to must outlive the panel.
    LinkPanel(App& app, std::span<const Link> links) : app_(app), links_(links), focus_(count_of(links)) {}

    virtual Metrics metrics() const = 0;
    // The height of the body, given all that there is below the title.
    virtual int body_h(int available) const = 0;
    // The content above the links, and below them.
    virtual void flow_before_links(PanelFlow& flow) const = 0;
    virtual void flow_after_links(PanelFlow& flow) const = 0;
    // What does not scroll: the title and the status.
    virtual void draw_frame(Canvas& canvas) const = 0;

    virtual void activate_link(int index);
    // A link's number was typed.
    virtual void number_key(int index) { choose_link(index); }

    App& app() const { return app_; }
    void set_status(std::string status);

private:
    // The content laid out for the window's present size.
    struct Page {
        PanelFlow flow;
        std::vector<Rect> link_rows;
        int max_scroll = 0;
        Point origin;
    };

    Page page() const;
    void reset(bool open);
    void choose_link(int index);
    void move_focus(int step);
    void scroll_by(int pixels);
    void draw_link_row(Canvas& canvas, Rect row, int index) const;
    // As drawn, cut to the row.
    std::string link_label(Rect row, int index) const;

    App& app_;
    std::span<const Link> links_;
    bool open_ = false;
    int scroll_ = 0;
    FocusOrder focus_;
    std::optional<int> hot_link_;
    std::string status_;
};
