/*
 * Draws the map into a picture of its own and copies that to the canvas. draw() picks the cheapest
 * way: a new size or scale repaints everything, a moved anchor shifts the old pixels and paints
 * the uncovered strips, and otherwise the picture is reused as it is. The nodes' offsets do not
 * depend on the pan, so they are computed only in a repaint.
 */
#include "apps/xray/map_picture.h"

#include <new>
#include <unordered_map>

#include "lib/desktop/window.h"
#include "lib/gfx/theme.h"
#include "lib/sched/memory_watch.h"

namespace {

constexpr Color PALETTE[] = {Theme::ACCENT, Theme::ACCENT2, Theme::BLUE, Theme::GREEN, Theme::YELLOW,
                             Theme::ORANGE, 0xFF14B8A6,     0xFFEC4899,  0xFF60A5FA,   0xFFA3E635};
// Each further round through the palette is paler.
constexpr int SHADES = 3, SHADE_STEP = 32;

} // namespace

int MapPicture::node_radius(const GraphMapNode& node) {
    // A degree of 12 gives a radius of 6, and from 20 on it stays at 8.
    return std::clamp(MIN_RADIUS + node.degree / 4, MIN_RADIUS, MAX_RADIUS);
}

Color MapPicture::community_color(int community) {
    // Community 23 is in round 2 at index 3, so green is mixed with 64 parts in 256 of the text
    // colour. The number is widened before abs, because the smallest int has no positive
    // counterpart.
    const auto [round, index] = std::div(std::abs(int64_t{community}), int64_t{count_of(PALETTE)});
    return Gfx::mix256(PALETTE[index], Theme::TEXT, static_cast<int>(round % SHADES) * SHADE_STEP);
}

Color MapPicture::edge_color(int weight) {
    // A weight of 1 or less gives an alpha of 60, and 9 or more would give 156 but is held at 150.
    return Gfx::alpha(Theme::BLUE, std::min(48 + 12 * std::clamp(weight, 1, 9), 150));
}

MapPicture::MapPicture(const GraphMapData& data) : nodes_(data.nodes()) {
    std::unordered_map<int, int> by_id;
    // Of several nodes with the same id the last one gets the edges. A node with a negative id
    // gets none.
    for (int index = 0; index < count_of(nodes_); ++index)
        if (nodes_[index].id >= 0)
            by_id[nodes_[index].id] = index;
    for (const GraphMapEdge& edge : data.edges()) {
        const auto from = by_id.find(edge.src), to = by_id.find(edge.dst);
        if (from != by_id.end() && to != by_id.end())
            lines_.push_back({from->second, to->second, edge_color(edge.weight)});
    }
}

bool MapPicture::draw(Canvas& canvas, const MapCamera& camera) {
    // Relative to the view, so that a view which moves without changing its size needs no repaint.
    const Point anchor = camera.anchor() - camera.view().origin();
    if (picture_.size() != camera.view().size() || scale_ != camera.current_scale()) {
        if (!repaint(camera, anchor))
            return false;
    } else if (anchor != anchor_) {
        shift(anchor);
    }
    canvas.draw(picture_, camera.view().origin());
    return true;
}

// The pictures of the old size go before those of the new are made, so that the two never stand side by side.
bool MapPicture::repaint(const MapCamera& camera, Point anchor) {
    if (const Size size = camera.view().size(); size != picture_.size()) {
        spare_ = picture_ = Canvas();
        const int64_t bytes = 2 * int64_t{size.width} * size.height * static_cast<int64_t>(sizeof(Color));
        if (!MemoryWatch::has_room(Window::ROOM_BESIDE_WHEN_GROWN + bytes))
            return false;
        try {
            spare_ = Canvas(size);
            picture_ = Canvas(size);
        } catch (const std::bad_alloc&) {
            spare_ = picture_ = Canvas();
            return false;
        }
    }
    scale_ = camera.current_scale();
    anchor_ = anchor;
    offsets_.clear();
    for (const GraphMapNode& node : nodes_)
        offsets_.push_back(camera.offset_of({node.x, node.y}));
    paint(picture_.bounds());
    return true;
}

void MapPicture::shift(Point anchor) {
    // anchor_ takes its new value first, since paint() places everything by it.
    const Point step = anchor - std::exchange(anchor_, anchor);
    const Rect all = picture_.bounds(), kept = all.intersection(all.moved(step));
    if (kept.empty())
        return paint(all);
    // The old pixels are read from the other canvas, so none is overwritten before it is copied.
    // What the new picture held before is covered by the copy and the strips.
    std::swap(picture_, spare_);
    picture_.draw(spare_, step);
    for (const Rect strip : all.around(kept))
        paint(strip);
}

void MapPicture::paint(Rect area) {
    const auto clip = picture_.clipped(area);
    picture_.fill(area, Theme::FIELD);
    for (const auto& [from, to, color] : lines_)
        picture_.line(anchor_ + offsets_[from], anchor_ + offsets_[to], color);

    // A node centred just outside the area can still reach into it.
    const Rect within_reach = area.inset(-MAX_RADIUS);
    for (size_t index = 0; index < nodes_.size(); ++index)
        if (const Point center = anchor_ + offsets_[index]; within_reach.contains(center))
            picture_.circle(center, node_radius(nodes_[index]), community_color(nodes_[index].community));
}
