#pragma once

#include "apps/tour/adaptive_cell.h"
#include "apps/tour/plasma.h"
#include "lib/desktop/app.h"
#include "lib/platform/port.h"

// The tour's first window: a plasma, a turning gem and a scrolling message, drawn anew in every frame.
class TourDemo : public App {
public:
    static constexpr int BAND_H = 40;

    TourDemo();

    std::string title() const override { return "Demo — every pixel drawn by Velmar"; }
    std::string icon_glyph() const override { return "◆"; }
    Color icon_color() const override { return Theme::ACCENT; }
    Size initial_size() const override { return {480, 270}; }

    void draw(Canvas& canvas) override;
    void tick() override { invalidate(); }
    // Logs the frame rate that it reached.
    void closed() override;
    // The plasma with the gem, the band of the message, and the part of the message that is in it.
    std::vector<LayoutBox> layout_boxes() const override;

private:
    void draw_ruby(Canvas& canvas, Ticks time) const;
    void draw_message(Canvas& canvas, Ticks time) const;
    // Where the message stands in its band at a time; it scrolls in at the right and out at the left.
    static Rect message_room(Rect band);
    Rect message_box(Rect band, Ticks time) const;

    Plasma plasma_;
    AdaptiveCell cell_;
    int message_w_;
    Ticks started_ = Port::ticks(), last_frame_ = started_;
    int64_t frames_ = 0;
};
