#pragma once

#include "apps/clock/clock_view.h"
#include "apps/clock/countdown.h"
#include "apps/clock/timer_ring.h"

// The countdown's time left, inside a ring where there is room for one, and the buttons that set and run it.
class CountdownView : public ClockView {
public:
    std::string_view name() const override { return "Timer"; }
    void draw(Canvas& canvas) override;
    std::vector<Piece> pieces(Size client) override;
    std::optional<int64_t> look() override;
    void toggle() override { countdown_.toggle(); }
    void adjust(int steps) override { countdown_.set_minutes(countdown_.minutes() + steps); }
    void closed() override { countdown_.reset(); }

private:
    Button length_button(std::string label, int minutes);
    ButtonRow presets();
    ButtonRow controls();

    Countdown countdown_;
    // Made when it is first drawn.
    std::optional<TimerRing> ring_;
};
