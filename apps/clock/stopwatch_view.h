#pragma once

#include "apps/clock/clock_view.h"
#include "apps/clock/stopwatch.h"

// The stopwatch's figures, its two buttons and the list of its laps.
class StopwatchView : public ClockView {
public:
    std::string_view name() const override { return "Stopwatch"; }
    void draw(Canvas& canvas) override;
    std::vector<Piece> pieces(Size client) override;
    std::vector<App::LayoutBox> text_boxes(Size client) override;
    std::optional<int64_t> look() override;
    void toggle() override { stopwatch_.toggle(); }

private:
    std::optional<Text> lap_beside(Size client);

    Stopwatch stopwatch_;
};
