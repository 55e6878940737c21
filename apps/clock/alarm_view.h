#pragma once

#include "apps/clock/alarm.h"
#include "apps/clock/clock_view.h"

// The alarm's time, how long it is until then, and the buttons that move it and turn it on.
class AlarmView : public ClockView {
public:
    std::string_view name() const override { return "Alarm"; }
    void draw(Canvas&) override {}
    std::vector<Piece> pieces(Size client) override;
    std::optional<int64_t> look() override;
    Ticks look_interval() const override { return TICKS_PER_SECOND; }
    void toggle() override { alarm_.toggle(); }
    void adjust(int steps) override { alarm_.change(steps); }
    void closed() override { alarm_.turn_off(); }

private:
    Alarm alarm_;
};
