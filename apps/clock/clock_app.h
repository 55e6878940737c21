#pragma once

#include <array>
#include <memory>

#include "apps/clock/clock_view.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"

// The window of the clock, the stopwatch, the timer and the alarm. A row of segments at its top chooses between them.
class ClockApp : public App {
public:
    ClockApp();

    std::string title() const override { return "Clock"; }
    std::string icon_glyph() const override { return "○"; }
    Color icon_color() const override { return 0xFFF59E0B; }
    Size initial_size() const override { return {630, 420}; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void closed() override;
    std::vector<LayoutBox> layout_boxes() const override;
    // The segments, then every button of the shown view.
    std::vector<Function> functions() const override;

    // The segment or the button of the shown view that lies at a point.
    std::optional<ClockView::Button> control_at(Point point);

private:
    ClockView& view() { return *views_[shown_]; }
    // The segments leave room at their right for the button of keys where the view leaves something out.
    enum class Tabs { WHOLE_WIDTH, KEYS_BESIDE };
    std::vector<LayoutBox> boxes(Tabs tabs_room) const;
    bool keys_shown() const;
    bool keys_below() const;
    Rect keys_place() const;
    CellGrid segments() const;
    CellGrid segments(Tabs tabs_room) const;
    void draw_segments(Canvas& canvas) const;
    void draw_button(Canvas& canvas, Rect box, const ClockView::Button& button) const;
    void changed();

    std::array<std::unique_ptr<ClockView>, 4> views_;
    KeysButton keys_;
    int shown_ = 0;
    // The label of the control under the pointer.
    std::string hovered_;
    std::optional<int64_t> last_look_;
    Ticks next_look_ = 0;
};
