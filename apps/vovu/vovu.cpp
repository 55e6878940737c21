/*
 * Joins the capture to the list, the detail and the painter. tick() moves new frames from the
 * watcher into list_, while keys and mouse change the choice, the filter or the scroll position.
 * What alters the rows or the choice passes through list_changed(), which brings detail_ in step
 * with the chosen frame. repaint() gathers stale parts until the next draw() paints them, so code
 * that changes something visible has to mark its part.
 */
#include "apps/vovu/vovu.h"

#include <utility>

#include "lib/base/text.h"
#include "lib/desktop/wm.h"
#include "lib/net/network.h"
#include "lib/net/ping.h"
#include "lib/system/velmar.h"
#include "lib/ui/clipboard.h"

void Vovu::opened() {
    list_.set_rows_in_view(layout().list_rows);
    // Without a network card there is no watcher, and tick() then does nothing.
    if (Velmar::net().present())
        watcher_.emplace(Velmar::net().capture());
}

void Vovu::closed() {
    watcher_.reset();
    if (ping_)
        ping_->cancel();
}

void Vovu::tick() {
    if (!watcher_ || paused_)
        return;
    if (const auto frames = watcher_->take(); !frames.empty()) {
        list_.add(frames);
        list_changed();
    }
}

void Vovu::resized(Size) {
    list_.set_rows_in_view(layout().list_rows);
    // Scrolling by nothing still clamps, which pulls the detail's top back when more lines fit
    // than before.
    scroll_detail(0);
    repaint(ALL);
}

VovuPainter::Scene Vovu::scene() const {
    return {field_, list_, detail_, hover_, paused_, Velmar::net().present()};
}

// With nothing marked stale, it is the window manager that wants a picture, and it wants all of it.
std::vector<App::LayoutBox> Vovu::layout_boxes() const {
    using enum LayoutBox::Kind;
    const VovuLayout layout = this->layout();
    std::vector<LayoutBox> boxes{{.kind = CONTROL, .name = "filter", .rect = layout.field},
                                 {.kind = BAND, .name = "list", .rect = layout.list}};
    for (const VovuLayout::Button& button : layout.buttons)
        boxes.push_back({.kind = CONTROL,
                         .name = std::string(button.label),
                         .rect = button.box,
                         .text = std::string(VovuPainter::shown_label(button.label, paused_))});
    // The row of chips runs on past a narrow window's edge, which cuts it; a chip wholly past it is not drawn.
    for (const Chip& chip : layout.chips) {
        const Rect shown = chip.box.intersection(client_rect());
        if (shown.empty())
            continue;
        boxes.push_back({.kind = CONTROL,
                         .name = std::string(chip.label),
                         .rect = shown,
                         .text = std::string(chip.label),
                         .cut = shown == chip.box ? LayoutBox::Cut::NEVER : LayoutBox::Cut::CLIPPED});
    }
    if (layout.detail)
        boxes.push_back({.kind = BAND, .name = "detail", .rect = *layout.detail});
    if (layout.keys)
        keys_.tell(boxes, functions(), *layout.keys, client_rect());
    for (VovuPainter::Drawn& text : VovuPainter::texts(layout, scene()))
        boxes.push_back({.kind = TEXT,
                         .name = std::move(text.name),
                         .rect = text.box,
                         .text = std::move(text.text),
                         .font = text.font});
    return boxes;
}

void Vovu::draw(Canvas& canvas) {
    const int parts = stale_ == 0 ? ALL : stale_;
    stale_ = 0;
    const VovuLayout places = layout();
    VovuPainter painter(canvas, places, scene());
    if (parts == ALL)
        canvas.clear(Theme::WINDOW);
    // BAR is 2 | STATUS, so 3. A plain parts & BAR would also hold for STATUS alone and redraw the
    // whole bar, so the full mask is compared.
    if ((parts & BAR) == BAR)
        painter.draw_bar();
    else if (parts & STATUS)
        painter.draw_status();
    // Rows moved up would take the list of keys over them along.
    if (parts & LIST)
        paint_list(painter, parts == ALL || keys_.showing());
    if (parts & DETAIL)
        painter.draw_detail();
    // Comes last, so that the list of keys lies over the parts painted before it.
    keys_.draw(canvas, layout_boxes());
}

// While the view follows the newest frames, the rows that stay in view only move up, and moving their pixels is far
// cheaper than writing their text again.
void Vovu::paint_list(VovuPainter& painter, bool whole) {
    std::vector<PacketCapture::Frame> rows = rows_in_view();
    const auto first =
        painted_rows_.empty() || rows.empty() ? painted_rows_.end() : std::ranges::find(painted_rows_, rows[0]);
    // If 20 rows showed frames 100 to 119 and the view now starts at 103, that frame is found at
    // index 3: rows_up is 3, rows_kept is 17, and the last three rows are new.
    const int rows_up = static_cast<int>(first - painted_rows_.begin());
    const int rows_kept = count_of(painted_rows_) - rows_up;
    // The kept rows must open the new view in the same order, and the choice must be unchanged,
    // since moved pixels would still show the old one. The counts are compared before std::equal,
    // which would otherwise read past the end of rows.
    const bool moves = !whole && first != painted_rows_.end() && list_.chosen() == painted_choice_ &&
                       rows_kept <= count_of(rows) && std::equal(first, painted_rows_.end(), rows.begin());
    if (moves)
        painter.move_list(rows_up, rows_kept);
    else
        painter.draw_list();
    painted_rows_ = std::move(rows);
    painted_choice_ = list_.chosen();
}

std::vector<PacketCapture::Frame> Vovu::rows_in_view() const {
    const auto& rows = list_.rows();
    const int first = std::min(list_.top(), count_of(rows));
    return {rows.begin() + first, rows.begin() + std::min(first + layout().list_rows, count_of(rows))};
}

void Vovu::key(const KeyEvent& event) {
    if (keys_.key(event, layout_boxes(), [this] { repaint(ALL); }))
        return;
    // What control_key() or list_key() takes never reaches the filter's text, so plain Home and
    // End move in the list and not in the field. Keys that neither takes go on to the field.
    const bool taken = event.ctrl ? control_key(event.key) : list_key(event.key);
    if (!taken && field_.key(event))
        refilter();
}

bool Vovu::control_key(Key key) {
    switch (key) {
    case Key::UP: scroll_detail(-SCROLL_LINES); break;
    case Key::DOWN: scroll_detail(SCROLL_LINES); break;
    case Key::L: empty_list(); break;
    // With no frame chosen this answers false, and Ctrl+C goes on to the filter field.
    case Key::C: return copy_selection();
    default: return false;
    }
    return true;
}

bool Vovu::list_key(Key key) {
    const std::optional<int> row = list_.selection();
    switch (key) {
    // The fallbacks say where to start with nothing chosen. Of 50 rows with 10 in view, Up chooses
    // row 49, Down the top row in view, Page Up row 0 and Page Down row 9. list_.choose() clamps
    // what falls outside.
    case Key::UP: choose(row.value_or(count_of(list_.rows())) - 1); break;
    case Key::DOWN: choose(row ? *row + 1 : list_.top()); break;
    case Key::PAGE_UP: choose(row.value_or(-1) - list_.rows_in_view()); break;
    case Key::PAGE_DOWN: choose(row.value_or(-1) + list_.rows_in_view()); break;
    case Key::HOME: choose(0); break;
    case Key::END: choose_none(); break;
    // With a frame chosen, Esc only drops the choice; with none, it empties the filter.
    case Key::ESC: row ? choose_none() : set_filter(""); break;
    case Key::F5: toggle_pause(); break;
    case Key::F6: ping_gateway(); break;
    default: return false;
    }
    return true;
}

void Vovu::mouse(const MouseEvent& event) {
    if (keys_.mouse(event, layout_boxes(), [this] { repaint(ALL); }))
        return;
    if (event.is_press()) {
        press(event.position());
    } else if (event.is_wheel()) {
        wheel(event);
    } else if (event.is_move()) {
        if (keys_.hover(event.position(), layout_boxes()))
            repaint(ALL);
        const std::string_view label = layout().label_at(event.position());
        // Repaints only when the pointer has come to another label or left one. hover_ keeps the
        // view after the temporary layout is gone, so the label's text has to outlive that layout.
        if (std::exchange(hover_, label) != label)
            repaint(BAR);
    }
}

void Vovu::press(Point place) {
    const VovuLayout places = layout();
    // A press below the last row is ignored: list_.choose() would clamp it and choose the last row
    // instead.
    if (const std::string_view label = places.label_at(place); !label.empty())
        press_label(label);
    else if (const auto row = places.row_at(place); row && list_.top() + *row < count_of(list_.rows()))
        choose(list_.top() + *row);
}

void Vovu::press_label(std::string_view label) {
    if (label == VovuLayout::PAUSE)
        toggle_pause();
    else if (label == VovuLayout::PING)
        ping_gateway();
    else if (label == VovuLayout::CLEAR)
        empty_list();
    else
        set_filter(VovuLayout::chip_words(label));
}

void Vovu::wheel(const MouseEvent& event) {
    // From the detail's top edge down the wheel moves the detail, and anywhere above it the list.
    // Neither changes the choice, so list_changed() is not needed.
    if (const auto detail = layout().detail; detail && event.y >= detail->top())
        return scroll_detail(event.wheel * SCROLL_LINES);
    list_.scroll(event.wheel * SCROLL_LINES);
    repaint(LIST);
}

void Vovu::choose(int row) {
    list_.choose(row);
    list_changed();
}

void Vovu::choose_none() {
    list_.choose_none();
    list_changed();
}

void Vovu::set_filter(std::string words) {
    field_.set_text(std::move(words));
    refilter();
}

void Vovu::refilter() {
    list_.set_filter(PacketFilter(field_.text()));
    list_changed();
    repaint(BAR); // the field and the chips show the words
}

void Vovu::empty_list() {
    list_.clear();
    list_changed();
}

// The capture goes on recording, so resuming brings the frames that it still has.
void Vovu::toggle_pause() {
    paused_ = !paused_;
    repaint(BAR);
}

// Makes a little traffic to look at.
void Vovu::ping_gateway() {
    Network& network = Velmar::net();
    // Without a card the network never gets an address, so waiting for one is not what to say.
    if (!network.present())
        return wm().notify(VovuPainter::NO_CARD);
    if (!network.up())
        return wm().notify("The network has no address yet.");
    // Cancelling the earlier ping leaves ping_ as the only one that closed() has to cancel.
    if (ping_)
        ping_->cancel();
    ping_ = network.start<Ping>(IPv4::text(network.gateway()), 1);
}

bool Vovu::copy_selection() {
    if (!list_.chosen())
        return false;
    // The lines belong to the chosen frame because every change of the choice here is followed by
    // list_changed().
    Clipboard::set_text(Text::join(detail_.lines(), "\n"));
    wm().notify(fmt::format("Frame {} copied", list_.chosen()->number));
    return true;
}

void Vovu::scroll_detail(int lines) {
    detail_.scroll(lines, layout().detail_rows);
    repaint(DETAIL);
}

void Vovu::list_changed() {
    // A new choice, or the loss of the old one, changes the detail too, so everything is
    // repainted. Otherwise the status and the list are enough, and leaving out the rest is what
    // lets paint_list() move rows instead of writing them again.
    repaint(detail_.describe(list_.chosen()) ? ALL : STATUS | LIST);
}

void Vovu::repaint(int parts) {
    // Marks add up, so several changes before one draw are all painted by it.
    stale_ |= parts;
    invalidate();
}

// The chips are not among them: each types its words into the filter, which is always shown. The status line says
// whether the list is paused and what the filter does not know.
std::vector<App::Function> Vovu::functions() const {
    return {{.name = "filter the frames", .controls = {"filter"}, .shows = {"status"}},
            {.name = "pause or go on", .controls = {std::string(VovuLayout::PAUSE)}, .key = "f5", .shows = {"status"}},
            {"ping the gateway", {std::string(VovuLayout::PING)}, "f6"},
            {"clear the list", {std::string(VovuLayout::CLEAR)}, "ctrl+l"}};
}
