#pragma once

#include "apps/xray/data/graph_map_data.h"
#include "apps/xray/map_camera.h"
#include "lib/gfx/canvas.h"

// The map's edges and nodes as pixels. Thousands of lines are too slow to draw for every step of a drag, so the last
// picture is kept and shifted, and only the strips that come into view are drawn.
class MapPicture {
public:
    static constexpr int MIN_RADIUS = 3, MAX_RADIUS = 8;

    static int node_radius(const GraphMapNode& node);
    static Color community_color(int community);
    static Color edge_color(int weight);

    explicit MapPicture(const GraphMapData& data);

    // Answers whether it drew: a picture of a new size is made only while the desktop keeps its room beside it.
    bool draw(Canvas& canvas, const MapCamera& camera);

private:
    // An edge whose two nodes exist, by their indexes.
    struct Line {
        int from, to;
        Color color;
    };

    bool repaint(const MapCamera& camera, Point anchor);
    void shift(Point anchor);
    void paint(Rect area);

    std::span<const GraphMapNode> nodes_;
    std::vector<Line> lines_;

    Canvas picture_, spare_;
    // What the picture shows: the scale, the place of the map's centre, and each node's offset from that.
    int64_t scale_ = 0;
    Point anchor_;
    std::vector<Point> offsets_;
};
