/*
 * Lays out one row of segments above whichever view is shown, and passes keys, clicks and ticks on
 * to that view. Drawing, hit-testing and layout_boxes() each ask the view for its layout afresh,
 * so they agree without storing rectangles. A key or click that acts on a view ends in changed(),
 * which asks for a redraw and lets the next tick() look again. The button of keys depends on the
 * boxes, and the segments depend on that button, so boxes() takes the segments' room as an
 * argument, which keeps the two from calling each other without end.
 */
#include "apps/clock/clock_app.h"

#include "apps/clock/alarm_view.h"
#include "apps/clock/countdown_view.h"
#include "apps/clock/stopwatch_view.h"
#include "apps/clock/time_view.h"
#include "lib/desktop/redraw.h"
#include "lib/platform/port.h"
#include "lib/ui/ui.h"

namespace {

using Style = ClockView::Button::Style;

constexpr int SEGMENT_W = 116, SEGMENT_H = 32, TRACK_BORDER = 3;
constexpr int LABEL_PADDING = ClockView::LABEL_PADDING;
constexpr Color HOVER_VEIL = 0x10FFFFFF;
// The segments' track is drawn this far around them.
constexpr int KEYS_GAP = 2 * TRACK_BORDER + 4, KEYS_H = 24;

// The padding comes off both sides: a box 96 wide leaves 88 for the text.
std::string fitted(std::string_view label, Rect box, FontId font = Gfx::UI) {
    return UI::ellipsis(label, box.width() - 2 * LABEL_PADDING, font);
}

// A segment too narrow for a letter of its name before the ellipsis takes the small font.
FontId tab_font(std::string_view name, Rect box, bool shown) {
    const FontId font = shown ? Gfx::BOLD : Gfx::UI;
    return fitted(name, box, font) == UI::ELLIPSIS ? Gfx::SMALL : font;
}

} // namespace

// This order is that of the segments from left to right, and `shown_` is an index into it, so the
// window opens on the first one.
ClockApp::ClockApp()
    : views_{std::make_unique<TimeView>(), std::make_unique<StopwatchView>(), std::make_unique<CountdownView>(),
             std::make_unique<AlarmView>()} {}

void ClockApp::draw(Canvas& canvas) {
    canvas.clear(Theme::WINDOW);
    draw_segments(canvas);
    // The view draws before its layout's texts and buttons, which therefore lie on top, as the
    // timer's figures do inside its ring.
    view().draw(canvas);
    const ClockView::Layout layout = view().layout(client_size());
    for (const auto& text : layout.texts)
        canvas.text_center(text.box, text.text, text.color, text.font);
    for (const auto& row : layout.rows)
        for (int index = 0; index < count_of(row.buttons); ++index)
            draw_button(canvas, row.grid(client_size()).rect(index), row.buttons[index]);
    keys_.draw(canvas, layout_boxes());
}

void ClockApp::key(const KeyEvent& event) {
    const std::vector<ClockView::Button> buttons = view().buttons(client_size());
    // `keyed` points into the local `buttons`, so the action it holds stays alive while it changes
    // the view. A disabled button is not found, and its key does nothing here.
    const auto keyed = std::ranges::find_if(buttons, [&](const ClockView::Button& button) {
        return button.key == event.name() && button.style != Style::DISABLED;
    });
    if (keys_.key(event, layout_boxes(), [this] { changed(); }) || KeysButton::is_key(event))
        return;
    // The order settles who gets a key. Toggling and the arrows come before the buttons' own keys,
    // so a button marked "enter" or "up" does not act a second time, and Ctrl or Alt holds back
    // only the buttons' keys. Shift+Tab on the first view gives floor_mod(-1, 4) = 3, the last
    // one. A key that nothing takes returns without a redraw.
    if (event.activates())
        view().toggle();
    else if (event.key == Key::TAB)
        shown_ = floor_mod(shown_ + (event.shift ? -1 : 1), count_of(views_));
    else if (event.key == Key::UP || event.key == Key::DOWN)
        view().adjust(event.key == Key::UP ? 1 : -1);
    else if (keyed != buttons.end() && !event.ctrl && !event.alt)
        keyed->action();
    else
        return;
    changed();
}

void ClockApp::mouse(const MouseEvent& event) {
    if (keys_.mouse(event, layout_boxes(), [this] { invalidate(); }))
        return;
    const auto control = control_at(event.position());
    if (event.is_move()) {
        if (keys_.hover(event.position(), layout_boxes()))
            invalidate();
        set_shown(*this, hovered_, control ? control->label : "");
    } else if (event.is_press() && control && control->style != Style::DISABLED) {
        // `control` owns a copy of the button, so the action may change the very layout that it
        // was found in.
        control->action();
        changed();
    }
}

// Only the shown view is looked at, no more often than its interval allows; an interval of 0 means
// every tick. What look() returns is kept in `last_look_` to compare with the next one.
void ClockApp::tick() {
    const Ticks now = Port::ticks();
    if (now < next_look_)
        return;
    next_look_ = now + view().look_interval();
    set_shown(*this, last_look_, view().look());
}

void ClockApp::closed() {
    // Hidden views are told too, since an alarm or a timer may be running behind the one on show.
    for (const auto& view : views_)
        view->closed();
}

// Segments are tried before the view's buttons, and a segment comes back as a button whose action
// shows its view. Buttons are found through the layout, so one that a low window leaves out cannot
// be hit.
std::optional<ClockView::Button> ClockApp::control_at(Point point) {
    if (const auto index = segments().index_at(point))
        return ClockView::Button{std::string(views_[*index]->name()), [this, index] { shown_ = *index; }};
    for (const auto& row : view().layout(client_size()).rows)
        if (const auto index = row.grid(client_size()).index_at(point))
            return row.buttons[*index];
    return std::nullopt;
}

std::vector<App::LayoutBox> ClockApp::layout_boxes() const {
    if (!keys_shown())
        return boxes(Tabs::WHOLE_WIDTH);
    std::vector<LayoutBox> boxes = this->boxes(keys_below() ? Tabs::WHOLE_WIDTH : Tabs::KEYS_BESIDE);
    keys_.tell(boxes, functions(), keys_place(), client_rect());
    return boxes;
}

std::vector<App::LayoutBox> ClockApp::boxes(Tabs tabs_room) const {
    using enum LayoutBox::Kind;
    std::vector<LayoutBox> boxes;
    // The grid must come from the overload with an argument. The other one calls keys_shown(),
    // which calls boxes() again.
    const CellGrid tabs = segments(tabs_room);
    for (int index = 0; index < tabs.count(); ++index) {
        const std::string_view name = views_[index]->name();
        const FontId font = tab_font(name, tabs.rect(index), index == shown_);
        boxes.push_back({.kind = CONTROL,
                         .name = std::string(name),
                         .rect = tabs.rect(index),
                         .text = fitted(name, tabs.rect(index), font),
                         .font = font});
    }
    // This goes through `views_` because view() is not const; layout() may be called all the same,
    // as a const pointer does not make its view const.
    const ClockView::Layout layout = views_[shown_]->layout(client_size());
    for (const auto& text : layout.texts)
        boxes.push_back(text.layout_box());
    for (const auto& row : layout.rows) {
        for (int index = 0; index < count_of(row.buttons); ++index) {
            const Rect box = row.grid(client_size()).rect(index);
            const std::string& label = row.buttons[index].label;
            // The name stays whole, matching the label that functions() lists, while the text is
            // what fits in the button.
            boxes.push_back({.kind = CONTROL, .name = label, .rect = box, .text = fitted(label, box)});
        }
    }
    for (auto& box : views_[shown_]->text_boxes(client_size()))
        boxes.push_back(std::move(box));
    return boxes;
}

std::vector<App::Function> ClockApp::functions() const {
    // Tab shows each view in turn.
    Function views{"another view", {}, "tab"};
    for (const auto& view : views_)
        views.controls.emplace_back(view->name());
    std::vector<Function> functions{std::move(views)};
    // These are the buttons for this size before a low window drops any, so the list also holds
    // the ones that are not on show. Shortcuts are skipped, as other controls do their work.
    for (const ClockView::Button& button : views_[shown_]->buttons(client_size()))
        if (button.need == ClockView::Button::Need::MUST_REACH)
            functions.push_back({button.label, {button.label}, button.key});
    return functions;
}

bool ClockApp::keys_shown() const {
    // Measured with the segments at whole width, so the answer does not depend on where the button
    // of keys ends up.
    return !KeysButton::left_out(functions(), boxes(Tabs::WHOLE_WIDTH), client_rect()).empty();
}

// Under what the view shows where the window has the height for it, or else at the end of the segments.
Rect ClockApp::keys_place() const {
    int bottom = 0;
    for (const LayoutBox& box : boxes(Tabs::WHOLE_WIDTH))
        bottom = std::max(bottom, box.rect.bottom());
    const Rect below =
        Rect::at(0, bottom + KEYS_GAP, client_size().width, KEYS_H).centered({KeysButton::width(), KEYS_H});
    // In a window 420 high, the button goes below if the lowest box ends at 376 or higher: 376 +
    // 10 + 24 = 410, which leaves the gap of 10 under it.
    if (below.bottom() <= client_size().height - KEYS_GAP)
        return below;
    const Rect room = client_rect().inset(ClockView::MARGIN);
    return Rect::at(room.right() - KeysButton::width(), room.top(), KeysButton::width(), SEGMENT_H);
}

bool ClockApp::keys_below() const {
    // The place itself tells which case was chosen: at the end of the segments it starts level
    // with them, and below it starts at least KEYS_GAP under them, since their boxes count towards
    // the bottom.
    return keys_place().top() > segments(Tabs::WHOLE_WIDTH).bounds().bottom();
}

CellGrid ClockApp::segments() const {
    return segments(keys_shown() && !keys_below() ? Tabs::KEYS_BESIDE : Tabs::WHOLE_WIDTH);
}

CellGrid ClockApp::segments(Tabs tabs_room) const {
    const int keys_w = tabs_room == Tabs::KEYS_BESIDE ? KeysButton::width() + KEYS_GAP : 0;
    const Rect room = client_rect().inset(ClockView::MARGIN, ClockView::MARGIN, ClockView::MARGIN + keys_w, 0);
    // At a width of 630 the room is 598, and a quarter of it, 149, is capped at 116. At 320 the
    // room is 288 and each segment gets 72.
    const Size segment{std::min(room.width() / count_of(views_), SEGMENT_W), SEGMENT_H};
    return CellGrid{.origin = {}, .cell = segment, .columns = count_of(views_)}.centered_across(room);
}

void ClockApp::draw_segments(Canvas& canvas) const {
    const CellGrid grid = segments();
    // The negative inset grows the track by its border on each side, which is why KEYS_GAP counts
    // that border.
    canvas.rrect(grid.bounds().inset(-TRACK_BORDER), 10, Theme::FIELD);
    for (int index = 0; index < grid.count(); ++index) {
        const Rect box = grid.rect(index);
        const std::string_view name = views_[index]->name();
        const bool shown = index == shown_;
        if (shown || name == hovered_)
            canvas.rrect(box, 8, shown ? Theme::PANEL : HOVER_VEIL);
        const FontId font = tab_font(name, box, shown);
        canvas.text_center(box, fitted(name, box, font), shown ? Theme::TEXT : Theme::DIM, font);
    }
}

void ClockApp::draw_button(Canvas& canvas, Rect box, const ClockView::Button& button) const {
    // Only the drawn text is cut; the hover test below uses the whole label, as that is what
    // mouse() stores.
    const std::string label = fitted(button.label, box);
    if (button.style == Style::DISABLED)
        UI::disabled_button(canvas, box, label);
    else
        canvas.button(box, label, {.hot = button.label == hovered_, .primary = button.style == Style::PRIMARY});
}

// It looks at once, or an alarm that was turned on and rang between two looks would still show as on.
void ClockApp::changed() {
    // Zero lets the next tick() past its time check, whatever interval was still running.
    next_look_ = 0;
    invalidate();
}
