/*
 * Lets compiled code and the interpreter run one scene beside each other in a window, and turns
 * ticks, keys and the mouse into changes of that heat. opened() has to come first, since drawing
 * and input go through heat_ without asking whether it is there. A tick does a frame's work and
 * asks for a repaint; draw() then paints the lanes and the result, and their surroundings only
 * when setting_accent_ calls for it. Handlers do their work inside refusing(), which catches a
 * lack of memory.
 */
#include "apps/race/race.h"

#include <new>

#include <fmt/core.h>

#include "apps/race/race_painter.h"
#include "lib/base/text.h"
#include "lib/desktop/wm.h"
#include "lib/system/velmar.h"
#include "lib/ui/ui.h"

namespace {

constexpr int LINES_PER_WHEEL_STEP = 3;

} // namespace

template <class Handler>
void Race::refusing(Handler&& handler) {
    try {
        handler();
        refused_ = false;
    } catch (const std::bad_alloc&) {
        redraw_everything();
        // The exchange hands back the old flag: a first failure goes on to the notice, a second in
        // a row stops here.
        if (std::exchange(refused_, true))
            return;
        // The notice needs memory as well. If it gets none it is dropped, and refused_ already
        // stands, so it is not tried again before a handler has succeeded.
        try {
            Velmar::wm().notify("Not enough memory to go on with the race");
        } catch (const std::bad_alloc&) {
        }
    }
}

void Race::opened() {
    choose(RaceScenes::MANDELBROT);
}

void Race::draw(Canvas& canvas) {
    refusing([&] {
        RacePainter painter(canvas, *heat_);
        // An empty setting_accent_ differs from any colour, so a reset and a changed accent both
        // lead to a full paint. The new accent is stored before the painting; should that run out
        // of memory, refusing() empties it again and the next draw starts over.
        if (std::exchange(setting_accent_, Theme::accent()) != Theme::accent())
            painter.draw_setting(hot_, source_lines_, source_scroll_);
        painter.draw_race();
        // Over everything, its list too: a list that hides leaves the whole window to paint again.
        if (const Rect keys = layout().keys(); !keys.empty())
            keys_.draw(canvas, layout_boxes());
    });
}

void Race::key(const KeyEvent& event) {
    refusing([&] { handle_key(event); });
}

void Race::handle_key(const KeyEvent& event) {
    if (!layout().keys().empty() && keys_.key(event, layout_boxes(), [this] { redraw_everything(); }))
        return;
    switch (event.key) {
    case Key::DIGIT_1: return choose(RaceScenes::MANDELBROT);
    case Key::DIGIT_2: return choose(RaceScenes::PLASMA);
    case Key::DIGIT_3: return choose(RaceScenes::QUEENS);
    case Key::LEFT: return choose(RaceScenes::stepped(heat_->kind(), -1));
    case Key::RIGHT:
    case Key::TAB: return choose(RaceScenes::stepped(heat_->kind(), 1));
    case Key::SPACE: return toggle_pause();
    case Key::R: return restart();
    case Key::UP: return scroll_source(-1);
    case Key::DOWN: return scroll_source(1);
    case Key::PAGE_UP: return scroll_source(-layout().source_rows());
    case Key::PAGE_DOWN: return scroll_source(layout().source_rows());
    default: return;
    }
}

void Race::mouse(const MouseEvent& event) {
    refusing([&] { handle_mouse(event); });
}

void Race::handle_mouse(const MouseEvent& event) {
    if (!layout().keys().empty() && keys_.mouse(event, layout_boxes(), [this] { redraw_everything(); }))
        return;
    const auto button = layout().button_at(event.position());
    // The sign of the wheel carries over: 2 steps scroll 6 lines on, -2 steps 6 lines back.
    if (event.is_wheel())
        return scroll_source(event.wheel * LINES_PER_WHEEL_STEP);
    if (event.is_move() && !layout().keys().empty() && keys_.hover(event.position(), layout_boxes()))
        redraw_everything();
    if (event.is_move())
        hover(button);
    else if (event.is_press() && button)
        press(*button);
}

void Race::tick() {
    // The Ruby code in the lane can reach this window, and restart the heat that it is running in.
    const std::shared_ptr<RaceHeat> heat = heat_;
    // The local pointer keeps this heat alive until run() returns, even if heat_ has been given
    // another one by then.
    if (heat->paused() || !window_is_open())
        return;
    refusing([&] { heat->run(); });
    invalidate();
}

void Race::resized(Size) {
    // Scrolling by nothing still clamps. With 40 lines, a window that grows from 10 rows to 25
    // lowers the furthest scroll from 30 to 15.
    refusing([this] { scroll_source(0); });
    redraw_everything();
}

// The new heat and its source are made before either takes the old one's place.
void Race::choose(RaceScenes::Kind kind) {
    auto heat = std::make_shared<RaceHeat>(kind);
    std::vector<std::string> lines = Text::split(RaceScenes::entry(kind).source, "\n");
    // None of these three assignments allocates, so the heat and the source can't come to belong
    // to different scenes.
    heat_ = std::move(heat);
    source_lines_ = std::move(lines);
    source_scroll_ = 0;
    redraw_everything();
}

// Keeps the source and its scroll, which suit the same kind only. A new heat starts unpaused, so a
// restart ends a pause too.
void Race::start_heat(RaceScenes::Kind kind) {
    heat_ = std::make_shared<RaceHeat>(kind);
    redraw_everything();
}

void Race::toggle_pause() {
    heat_->toggle_pause();
    redraw_everything();
}

void Race::press(RaceButton button) {
    switch (button) {
    case RaceButton::PAUSE: return toggle_pause();
    case RaceButton::RESTART: return restart();
    // The cast holds because tabs and scenes are numbered alike; Pause and Restart have no scene
    // and must be caught above.
    default: return choose(static_cast<RaceScenes::Kind>(button));
    }
}

void Race::hover(std::optional<RaceButton> button) {
    if (std::exchange(hot_, button) != button)
        redraw_everything();
}

void Race::scroll_source(int lines) {
    const int furthest = std::max(count_of(source_lines_) - layout().source_rows(), 0);
    const int target = std::clamp(source_scroll_ + lines, 0, furthest);
    if (std::exchange(source_scroll_, target) != target)
        redraw_everything();
}

// Emptying the accent is what makes the next draw() paint it all; invalidate() alone would refresh
// just the lanes and the result.
void Race::redraw_everything() {
    setting_accent_.reset();
    invalidate();
}

// Describes the window's texts and controls through the same RacePainter helpers that draw them,
// so that a box and the drawing agree on the wording.
std::vector<App::LayoutBox> Race::layout_boxes() const {
    using enum LayoutBox::Kind;
    using Side = RaceLayout::Side;
    const RaceLayout layout = this->layout();
    std::vector<LayoutBox> boxes{{BAND, "result", layout.result()}};
    for (const auto& [side, name] : {std::pair{Side::COMPILED, "compiled"}, {Side::INTERPRETED, "interpreted"}}) {
        const RaceLane& lane = side == Side::COMPILED ? heat_->compiled() : heat_->interpreted();
        boxes.push_back({.kind = TEXT,
                         .name = fmt::format("{} label", name),
                         .rect = RacePainter::label_box(layout.label(side)).with_height(Canvas::font_h(Gfx::BOLD)),
                         .text = RacePainter::label_text(lane, layout.label(side)),
                         .font = Gfx::BOLD});
        int line = 0;
        // The ellipsis that stands for a time not measured yet is not a text cut short.
        for (const auto& [text, place, font, color] :
             RacePainter::stats_lines(lane, heat_->scene().round_name, layout.stats(side)))
            boxes.push_back({.kind = TEXT,
                             .name = fmt::format("{} numbers {}", name, line++),
                             .rect = Rect::at(place, {Canvas::text_w(text, font), Canvas::font_h(font)}),
                             .text = text == UI::ELLIPSIS ? std::string() : text,
                             .font = font});
    }
    if (const Rect hint = layout.hint(); !hint.empty()) {
        const std::string shown = UI::ellipsis(RacePainter::HINT, hint.width(), Gfx::SMALL);
        boxes.push_back({.kind = TEXT,
                         .name = "hint",
                         .rect = Rect::at(hint.origin().moved(0, 2), {hint.width(), Canvas::font_h(Gfx::SMALL)}),
                         .text = shown,
                         .font = Gfx::SMALL,
                         .writes = LayoutBox::Writes::KEYS});
    }
    // The 8 pixels taken off match draw_setting(), so the caption is cut at the same point here
    // and there.
    for (const auto& [button, box] : layout.buttons())
        boxes.push_back({.kind = CONTROL,
                         .name = fmt::format("button {}", ordinal(button)),
                         .rect = box,
                         .text = UI::ellipsis(RacePainter::caption(button, *heat_), box.width() - 8)});
    if (const Rect keys = layout.keys(); !keys.empty())
        keys_.tell(boxes, functions(), keys, client_rect());
    return boxes;
}

// The ordinals are those in the names of the button boxes, and the keys have to agree with
// handle_key().
std::vector<App::Function> Race::functions() const {
    return {button_function(ordinal(RaceButton::MANDELBROT), "Mandelbrot", "1"),
            button_function(ordinal(RaceButton::PLASMA), "plasma", "2"),
            button_function(ordinal(RaceButton::QUEENS), "queens", "3"),
            button_function(ordinal(RaceButton::PAUSE), "pause", "space"),
            button_function(ordinal(RaceButton::RESTART), "restart", "r")};
}
