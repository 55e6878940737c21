#pragma once

#include "apps/clock/clock_face.h"
#include "apps/clock/clock_view.h"

// The local time: the dial beside figures and the month's calendar, the dial above them, or figures alone, as room
// allows.
class TimeView : public ClockView {
public:
    std::string_view name() const override { return "Clock"; }
    void draw(Canvas& canvas) override;
    std::vector<Piece> pieces(Size client) override;
    std::optional<int64_t> look() override { return Clock::second(); }
    Ticks look_interval() const override { return TICKS_PER_SECOND / 10; }

private:
    void draw_side_by_side(Canvas& canvas, const Clock::Reading& now);
    void draw_stacked(Canvas& canvas, const Clock::Reading& now);

    ClockFace face_;
};
