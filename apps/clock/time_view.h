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

    std::vector<App::LayoutBox> text_boxes(Size client) override;

private:
    static Rect calendar(Size client);
    static std::vector<Text> texts(Size client, const Clock::Reading& now);

    ClockFace face_;
};
