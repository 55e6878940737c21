#pragma once

#include <optional>

#include "apps/xray/map_picture.h"
#include "lib/desktop/app.h"
#include "lib/input/key_event.h"
#include "lib/input/mouse_event.h"
#include "lib/ui/ui.h"

// The X-ray's second view: the system's files, classes and modules as a graph to pan, zoom and pick from.
class XrayMap {
public:
    static constexpr int PAN_STEP = 32, ZOOM_STEP = 20, HIT_RADIUS = 12;

    // What an event asks of the window: nothing, a redraw, the lists, or the selected node's class.
    enum class Result { NONE, CHANGED, LIST, OPEN };

    // Whether the key switches between the lists and the map.
    static bool is_toggle_key(const KeyEvent& event);

    explicit XrayMap(const GraphMapData& data);

    bool available() const { return data_.present(); }
    const MapCamera& camera() const { return camera_; }
    const GraphMapNode* selected() const { return selected_; }
    std::string_view selected_label() const { return selected_ ? selected_->label : std::string_view(); }
    // The node nearest to a pixel, if one is within reach.
    const GraphMapNode* hit(Point point) const;

    void layout(Rect view) { camera_.layout(view); }
    // The selection stays if no node has the label.
    void select_by_label(std::string_view label);
    // Frames the selected node's community.
    Result focus_neighborhood();

    Result key(const KeyEvent& event);
    Result mouse(const MouseEvent& event);
    void draw(Canvas& canvas);
    // The view, its panels and each text on them as drawn; nothing while there is no map.
    std::vector<App::LayoutBox> boxes() const;

private:
    using Line = UI::PlacedText;

    void draw_selection(Canvas& canvas) const;
    void draw_panel(Canvas& canvas, Rect panel, int alpha, const std::vector<Line>& lines) const;
    // A view too low to show the graph beside a panel leaves the panel out.
    bool legend_shown() const;
    Rect legend_panel() const;
    std::vector<Line> legend_lines() const;
    bool details_shown() const;
    Rect details_panel() const;
    std::vector<Line> details_lines() const;
    std::optional<Line> selection_line() const;

    const GraphMapData& data_;
    MapCamera camera_;
    MapPicture picture_;
    const GraphMapNode* selected_ = nullptr;
    std::optional<Point> dragged_from_;
};
