#include "apps/race/race.h"

#include <fmt/core.h>

#include "apps/race/race_painter.h"
#include "lib/base/text.h"

namespace {

constexpr int LINES_PER_WHEEL_STEP = 3;

} // namespace

void Race::draw(Canvas& canvas) {
    RacePainter painter(canvas, *heat_);
    if (std::exchange(setting_accent_, Theme::accent()) != Theme::accent())
        painter.draw_setting(hot_, source_lines_, source_scroll_);
    painter.draw_race();
}

void Race::key(const KeyEvent& event) {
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
    const auto button = layout().button_at(event.position());
    if (event.is_wheel())
        scroll_source(event.wheel * LINES_PER_WHEEL_STEP);
    else if (event.is_move())
        hover(button);
    else if (event.is_press() && button)
        press(*button);
}

void Race::tick() {
    // The Ruby code in the lane can reach this window, and restart the heat that it is running in.
    const std::shared_ptr<RaceHeat> heat = heat_;
    if (heat->paused() || !window_is_open())
        return;
    heat->run();
    invalidate();
}

void Race::resized(Size) {
    scroll_source(0);
    redraw_everything();
}

void Race::choose(RaceScenes::Kind kind) {
    source_lines_ = Text::split(RaceScenes::entry(kind).source, "\n");
    source_scroll_ = 0;
    start_heat(kind);
}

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

void Race::redraw_everything() {
    setting_accent_.reset();
    invalidate();
}

std::vector<App::LayoutBox> Race::layout_boxes() const {
    using enum LayoutBox::Kind;
    using Side = RaceLayout::Side;
    const RaceLayout layout = this->layout();
    const Rect window = client_rect();
    std::vector<LayoutBox> boxes{{TEXT, "compiled label", layout.label(Side::COMPILED)},
                                 {TEXT, "interpreted label", layout.label(Side::INTERPRETED)},
                                 {TEXT, "compiled numbers", layout.stats(Side::COMPILED).intersection(window)},
                                 {TEXT, "interpreted numbers", layout.stats(Side::INTERPRETED).intersection(window)},
                                 {BAND, "result", layout.result()},
                                 {TEXT, "hint", layout.hint()}};
    for (const auto& [button, box] : layout.buttons())
        boxes.push_back({CONTROL, fmt::format("button {}", ordinal(button)), box});
    return boxes;
}
