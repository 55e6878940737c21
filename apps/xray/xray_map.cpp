/*
 * Shows the graph through a camera, which turns graph coordinates into pixels of the view that
 * layout() sets. Keys and the mouse move the camera or change the selection, and the result tells
 * the window what to do next. The selection is a pointer into the data's nodes, so the data must
 * outlive the map and keep its nodes in place. draw() and boxes() use the same tests and the same
 * placed lines for panels and label, so what is reported matches what is drawn.
 */
#include "apps/xray/xray_map.h"

#include <fmt/core.h>

#include "lib/ui/ui.h"

using enum XrayMap::Result;

namespace {

constexpr std::string_view UNAVAILABLE = "This kernel was built without the map data.";
constexpr std::string_view NO_ROOM = "Not enough memory to draw the map";

constexpr int PANEL_MARGIN = 10, PANEL_RADIUS = 8;
constexpr int LEGEND_W = 280, LEGEND_H = 42, DETAILS_W = 360, DETAILS_H = 70;
constexpr Size ROOM_FOR_DETAILS{160, 170};
// The least height of graph that a panel leaves in view: a lower view leaves the panel out, the details first.
constexpr int LEAST_GRAPH_H = 60;

constexpr std::pair<Key, Point> PAN_LETTERS[] = {
    {Key::A, {-1, 0}}, {Key::D, {1, 0}}, {Key::W, {0, -1}}, {Key::S, {0, 1}}};

// The letters are tried first, and other keys count only if the event is an arrow.
std::optional<Point> pan_direction(const KeyEvent& event) {
    for (const auto& [letter, direction] : PAN_LETTERS)
        if (event.key == letter)
            return direction;
    return event.arrow();
}

// By its place on the keyboard, or by either character that it types there.
bool is_key(const KeyEvent& event, Key key, char32_t shifted) {
    return event.key == key || event.character == char32_t(key) || event.character == shifted;
}

// Unites the points of the nodes that `counts` accepts. It starts from the first such node, not
// from an empty rectangle at the origin, which could stretch the box. Without a match the result
// is an empty rectangle.
Rect box_around(std::span<const GraphMapNode> nodes, auto&& counts) {
    std::optional<Rect> box;
    for (const GraphMapNode& node : nodes)
        if (const Rect place = Rect::at(node.x, node.y, 0, 0); counts(node))
            box = box.value_or(place).united(place);
    return box.value_or(Rect());
}

// A panel for a few lines of text, as wide as the view allows.
Rect panel_in(Rect strip, int preferred_width) {
    return strip.with_width(std::clamp(strip.width(), 1, preferred_width));
}

} // namespace

bool XrayMap::is_toggle_key(const KeyEvent& event) {
    return is_key(event, Key::M, 'M');
}

// The camera starts with a box around all nodes.
XrayMap::XrayMap(const GraphMapData& data)
    : data_(data), camera_(box_around(data.nodes(), [](auto&) { return true; })), picture_(data) {}

const GraphMapNode* XrayMap::hit(Point point) const {
    const GraphMapNode* nearest = nullptr;
    // One more than the square of the reach, 145, so that with the strict comparison below a node
    // exactly 12 pixels away (144) still counts. Of two nodes equally near, the earlier one wins.
    int64_t best = HIT_RADIUS * HIT_RADIUS + 1;
    for (const GraphMapNode& node : data_.nodes()) {
        // Measured in pixels after projection, so the reach is the same at every zoom. The squares
        // are taken in 64 bits, as nodes far outside the view can project to large distances.
        const auto [dx, dy] = camera_.project({node.x, node.y}) - point;
        if (const int64_t squared = int64_t{dx} * dx + int64_t{dy} * dy; squared < best) {
            best = squared;
            nearest = &node;
        }
    }
    return nearest;
}

// Takes the first node whose label matches exactly. An empty label selects nothing, even if a node
// has one.
void XrayMap::select_by_label(std::string_view label) {
    const auto nodes = data_.nodes();
    if (const auto found = std::ranges::find(nodes, label, &GraphMapNode::label);
        found != nodes.end() && !label.empty())
        selected_ = &*found;
}

XrayMap::Result XrayMap::focus_neighborhood() {
    if (!selected_)
        return NONE;
    // The selected node belongs to its own community, so the box has at least one point.
    camera_.frame(box_around(data_.nodes(), [this](auto& node) { return node.community == selected_->community; }));
    return CHANGED;
}

XrayMap::Result XrayMap::key(const KeyEvent& event) {
    // Without data every key answers NONE here, the toggle key included.
    if (!available())
        return NONE;
    if (is_toggle_key(event))
        return LIST;
    if (is_key(event, Key::F, 'F'))
        return focus_neighborhood();
    if (event.key == Key::ENTER)
        return selected_ ? OPEN : NONE;

    // Has the same sign as a drag: D pans as dragging 32 pixels to the right does.
    if (const auto direction = pan_direction(event))
        camera_.pan_by({direction->x * PAN_STEP, direction->y * PAN_STEP});
    else if (is_key(event, Key::EQUALS, '+'))
        camera_.zoom_by(ZOOM_STEP);
    else if (is_key(event, Key::MINUS, '_'))
        camera_.zoom_by(-ZOOM_STEP);
    else if (event.key == Key::HOME)
        camera_.reset();
    else
        return NONE;
    return CHANGED;
}

XrayMap::Result XrayMap::mouse(const MouseEvent& event) {
    if (!available())
        return NONE;
    // Ends the drag before anything else. The release itself then answers NONE.
    if (event.is_release())
        dragged_from_.reset();

    if (event.is_press()) {
        dragged_from_ = event.position();
        // A press with no node within reach clears the selection.
        selected_ = hit(event.position());
    } else if (event.is_drag() && dragged_from_) {
        // Pans by the way moved since the last event and stores the new position. A press at x 100
        // with drags to 110 and 125 pans by 10 and then 15. A drag without an earlier press in the
        // map is ignored.
        camera_.pan_by(event.position() - std::exchange(*dragged_from_, event.position()));
    } else if (event.is_wheel()) {
        // A negative wheel value zooms in.
        camera_.zoom_by(-event.wheel * ZOOM_STEP);
    } else {
        return NONE;
    }
    return CHANGED;
}

void XrayMap::draw(Canvas& canvas) {
    const Rect view = camera_.view();
    if (!available()) {
        canvas.fill(view, Theme::FIELD);
        canvas.text_center(view, UNAVAILABLE, Theme::DIM);
        return;
    }
    const auto clip = canvas.clipped(view);
    // False means that the picture could not be drawn, and the message takes the place of the
    // whole view, panels included.
    if (!picture_.draw(canvas, camera_)) {
        canvas.fill(view, Theme::FIELD);
        canvas.text_center(view, NO_ROOM, Theme::DIM);
        return;
    }
    // Drawn before the panels, which therefore lie over the ring where they meet.
    if (selected_)
        draw_selection(canvas);
    if (legend_shown())
        draw_panel(canvas, legend_panel(), 220, legend_lines());
    if (details_shown())
        draw_panel(canvas, details_panel(), 232, details_lines());
}

std::vector<App::LayoutBox> XrayMap::boxes() const {
    using enum App::LayoutBox::Kind;
    if (!available())
        return {};
    std::vector<App::LayoutBox> boxes{{BAND, "map", camera_.view()}};
    if (legend_shown())
        boxes.push_back({BAND, "legend", legend_panel()});
    const auto add = [&](const Line& line, std::string owner) { boxes.push_back(line.told(std::move(owner))); };
    for (const Line& line : legend_shown() ? legend_lines() : std::vector<Line>{})
        add(line, "");
    if (details_shown()) {
        boxes.push_back({BAND, "details", details_panel()});
        for (const Line& line : details_lines())
            add(line, "");
    }
    if (const auto label = selection_line())
        add(*label, "");
    return boxes;
}

void XrayMap::draw_selection(Canvas& canvas) const {
    const Point center = camera_.project({selected_->x, selected_->y});
    const int ring = MapPicture::node_radius(*selected_) + 3;
    // A square with sides of twice the corner radius, so the outline is a circle 3 pixels outside
    // the node.
    canvas.rrect_line(Rect::centered_on(center, {2 * ring, 2 * ring}), ring, Theme::TEXT);
    if (const auto label = selection_line())
        label->draw(canvas);
}

std::optional<XrayMap::Line> XrayMap::selection_line() const {
    if (!selected_)
        return std::nullopt;
    const Point center = camera_.project({selected_->x, selected_->y});
    const int ring = MapPicture::node_radius(*selected_) + 3;
    const Point corner = camera_.view().origin().moved(6, 6);
    Line label{"selected", {}, UI::ellipsis(selected_->label, 150, Gfx::SMALL), Theme::TEXT, Gfx::SMALL};
    const Size size{Canvas::text_w(label.text, label.font), Canvas::font_h(label.font)};
    // Above the node and inside the view, unless a panel would cover it there; then below it. A view too small for
    // either leaves it out.
    const int left = std::max(std::min(center.x - 50, camera_.view().right() - 6 - size.width), corner.x);
    const auto clear = [&](int top) {
        const Rect box = Rect::at(left, top, size.width, size.height);
        return camera_.view().contains(box) && !(legend_shown() && box.intersects(legend_panel())) &&
               !(details_shown() && box.intersects(details_panel()));
    };
    // For a node at y 100 with a ring of 8, the tops tried are 76 and then 110. The first is held
    // to the view's top margin.
    for (const int top : {std::max(center.y - ring - 16, corner.y), center.y + ring + 2}) {
        if (clear(top)) {
            label.corner = {left, top};
            return label;
        }
    }
    return std::nullopt;
}

void XrayMap::draw_panel(Canvas& canvas, Rect panel, int alpha, const std::vector<Line>& lines) const {
    canvas.rrect(panel, PANEL_RADIUS, Gfx::alpha(Theme::PANEL, alpha));
    canvas.rrect_line(panel, PANEL_RADIUS, Theme::BORDER);
    for (const Line& line : lines)
        line.draw(canvas);
}

bool XrayMap::legend_shown() const {
    // 10 + 42 + 60, so the legend needs a view at least 112 high.
    return camera_.view().height() >= PANEL_MARGIN + LEGEND_H + LEAST_GRAPH_H;
}

Rect XrayMap::legend_panel() const {
    return panel_in(camera_.view().inset(PANEL_MARGIN).top_strip(LEGEND_H), LEGEND_W);
}

std::vector<XrayMap::Line> XrayMap::legend_lines() const {
    const Rect room = legend_panel().inset(PANEL_MARGIN, 0);
    // At least 1, since the inset can use up a very narrow panel.
    const int width = std::max(room.width(), 1);
    return {{"counts", room.origin().moved(0, 7),
             UI::ellipsis(fmt::format("{} nodes  {} edges  {} communities", data_.nodes().size(), data_.edges().size(),
                                      data_.community_count()),
                          width, Gfx::SMALL),
             Theme::TEXT, Gfx::SMALL},
            {"zoom", room.origin().moved(0, 23),
             UI::ellipsis(fmt::format("zoom {}%  click a node", camera_.zoom()), width, Gfx::SMALL), Theme::DIM,
             Gfx::SMALL}};
}

bool XrayMap::details_shown() const {
    const Rect view = camera_.view();
    // Takes off both margins and both panels. Leaving 60 for the graph needs a height of 192, more
    // than the legend's 112, so the details never appear without the legend.
    const int graph_h = view.height() - 2 * PANEL_MARGIN - LEGEND_H - DETAILS_H;
    return selected_ && view.width() >= ROOM_FOR_DETAILS.width && view.height() >= ROOM_FOR_DETAILS.height &&
           graph_h >= LEAST_GRAPH_H;
}

Rect XrayMap::details_panel() const {
    return panel_in(camera_.view().inset(PANEL_MARGIN).bottom_strip(DETAILS_H), DETAILS_W);
}

std::vector<XrayMap::Line> XrayMap::details_lines() const {
    // Needs a selection, so callers check details_shown() first.
    const GraphMapNode& node = *selected_;
    const Rect room = details_panel().inset(PANEL_MARGIN, 0);
    const int width = std::max(room.width(), 1);
    const auto line = [&](std::string name, int y, const std::string& text, Color color, FontId font) {
        return Line{std::move(name), room.origin().moved(0, y), UI::ellipsis(text, width, font), color, font};
    };
    return {line("label", 6, node.label, Theme::TEXT, Gfx::UI),
            line("node", 27, fmt::format("{}  •  community {}  •  degree {}", node.kind, node.community, node.degree),
                 Theme::DIM, Gfx::SMALL),
            line("place", 47, node.line > 0 ? fmt::format("{}:{}", node.file, node.line) : node.file, Theme::DIM,
                 Gfx::SMALL)};
}
