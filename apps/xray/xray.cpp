/*
 * Runs one window in two modes, a browser of classes and a map, and routes events to the one on
 * display. opened() must come first, since it creates both from the subject. The map takes its
 * space from the browser's layout, so it is laid out after the browser, here and at each resize.
 * The keys button sees keys and mouse events before either mode does.
 */
#include "apps/xray/xray.h"

#include <fmt/core.h>

#include "apps/xray/xray_painter.h"
#include "boot/xray_primitives.h"

namespace {

constexpr int WHEEL_ROWS = 3, ALL_ROWS = 1'000'000, PANE_COUNT = 3;

// Parsed once, at the first call, and kept until the program ends, so that each window can refer
// to the same data.
const Xray::Subject& running_image() {
    static const Xray::Subject subject{XrayData(HW::hw_xray()), GraphMapData(HW::hw_graph_map())};
    return subject;
}

} // namespace

void Xray::opened() {
    const Subject& subject = subject_ ? *subject_ : running_image();
    browser_.emplace(subject.classes, XrayLayout{.size = client_size(), .map_shown = subject.map.present()});
    map_.emplace(subject.map);
    map_->layout(browser_->layout().panes());
}

void Xray::draw(Canvas& canvas) {
    XrayPainter painter(canvas, *browser_);
    if (map_mode_)
        painter.draw_map_mode(*map_);
    else
        painter.draw_list_mode();
    keys_.draw(canvas, layout_boxes());
}

void Xray::key(const KeyEvent& event) {
    if (keys_.key(event, layout_boxes(), [this] { invalidate(); }))
        return;
    // In map mode the map gets the key and answers with a Result, so the way back to the list
    // leads through act_on().
    if (map_mode_)
        act_on(map_->key(event));
    else if (XrayMap::is_toggle_key(event))
        toggle_map();
    else if (browser_->has_data())
        list_key(event);
}

void Xray::mouse(const MouseEvent& event) {
    if (keys_.mouse(event, layout_boxes(), [this] { invalidate(); }))
        return;
    if (!map_mode_ && !browser_->has_data())
        return;
    if (event.is_move() && keys_.hover(event.position(), layout_boxes()))
        invalidate();
    // Tested before the mode, so that the same button also leads back from the map.
    if (event.is_press() && browser_->layout().map_button().contains(event.position()))
        toggle_map();
    else if (map_mode_)
        act_on(map_->mouse(event));
    else
        list_mouse(event);
}

void Xray::resized(Size size) {
    browser_->resize(size);
    map_->layout(browser_->layout().panes());
}

std::vector<App::LayoutBox> Xray::layout_boxes() const {
    // There is no browser before opened().
    if (!browser_ || !browser_->has_data())
        return {};
    std::vector<LayoutBox> boxes = XrayPainter(*browser_).boxes(map_mode_);
    if (map_mode_) {
        for (LayoutBox& box : map_->boxes())
            boxes.push_back(std::move(box));
    } else if (const Rect keys = browser_->layout().keys_button(); !keys.empty()) {
        keys_.tell(boxes, functions(), keys, client_rect());
    }
    return boxes;
}

// The panes are worked by the pointer and by the keys that the hint line writes; the buttons by these.
std::vector<App::Function> Xray::functions() const {
    std::vector<Function> functions;
    if (!browser_ || !browser_->has_data())
        return functions;
    if (browser_->layout().map_shown)
        functions.push_back({map_mode_ ? "back to the list" : "the map", {"map"}, "m"});
    if (!map_mode_)
        functions.push_back({"sort by size or name", {"sort"}, "s"});
    return functions;
}

bool Xray::focus_class_map(std::string_view name) {
    if (!browser_->open_class(name))
        return false;
    // show_map() selects on the map the class that open_class() has chosen, so it comes before the
    // step to the neighborhood. If no map is available, the window shows the class in the list and
    // the answer is still true.
    show_map();
    map_->focus_neighborhood();
    invalidate();
    return true;
}

void Xray::toggle_map() {
    if (map_mode_)
        map_mode_ = false;
    else
        show_map();
    invalidate();
}

void Xray::show_map() {
    map_mode_ = map_->available();
    if (browser_->has_data())
        map_->select_by_label(browser_->chosen_class().name);
}

void Xray::act_on(XrayMap::Result result) {
    using enum XrayMap::Result;
    // OPEN leaves the map only if the selected label names a class, which open_class() has then
    // already chosen. If it names none, the map stays without a redraw.
    if (result == LIST || (result == OPEN && browser_->open_class(map_->selected_label())))
        toggle_map();
    else if (result == CHANGED)
        invalidate();
}

void Xray::list_key(const KeyEvent& event) {
    XrayBrowser& browser = *browser_;
    const int pane = ordinal(browser.layout().focus);
    switch (event.key) {
    // Tab wraps around: from pane 2 it goes to 0, and with shift from 0 to -1, which floor_mod
    // turns into 2. The arrows stop at the first and last pane.
    case Key::TAB: browser.focus_on(XrayPane(floor_mod(pane + (event.shift ? -1 : 1), PANE_COUNT))); break;
    case Key::RIGHT:
    case Key::ENTER: browser.focus_on(XrayPane(std::min(pane + 1, PANE_COUNT - 1))); break;
    case Key::LEFT: browser.focus_on(XrayPane(std::max(pane - 1, 0))); break;
    case Key::UP: browser.move(-1); break;
    case Key::DOWN: browser.move(1); break;
    case Key::PAGE_UP: browser.move(-browser.page_rows()); break;
    case Key::PAGE_DOWN: browser.move(browser.page_rows()); break;
    case Key::HOME: browser.move(-ALL_ROWS); break;
    case Key::END: browser.move(ALL_ROWS); break;
    case Key::S: browser.toggle_sort(); break;
    // Other keys change nothing here, so they skip the redraw.
    default: return;
    }
    invalidate();
}

void Xray::list_mouse(const MouseEvent& event) {
    const XrayLayout& layout = browser_->layout();
    // The wheel works on the pane under the pointer and leaves the focus where it is.
    if (event.is_wheel())
        browser_->scroll(layout.pane_at(event.x), event.wheel * WHEEL_ROWS);
    else if (!event.is_press())
        return;
    else if (layout.sort_button().contains(event.position()))
        browser_->toggle_sort();
    else
        browser_->press(event.position());
    invalidate();
}
