#pragma once

#include "apps/vovu/frame_detail.h"
#include "apps/vovu/frame_list.h"
#include "apps/vovu/vovu_layout.h"
#include "lib/ui/text_field.h"

// Paints the viewer's three parts, each over whatever was there, so that only those that changed need painting.
class VovuPainter {
public:
    struct Scene {
        const TextField& field;
        const FrameList& list;
        const FrameDetail& detail;
        std::string_view hover;
        bool paused, has_card;
    };

    VovuPainter(Canvas& canvas, const VovuLayout& layout, const Scene& scene)
        : canvas_(canvas), layout_(layout), scene_(scene) {}

    // What the list, the status line and a ping say on a machine without a network card.
    static constexpr std::string_view NO_CARD = "This machine has no network card.";

    static std::string status(const Scene& scene);

    void draw_bar();
    // The count of frames in the bar, which is all of the bar that new frames change.
    void draw_status();
    void draw_list();
    // Moves the rows in view up by a number of rows, of which that many are still in view, then paints the rest: the
    // rows that came in below, the scrollbar and the panel's rounded corners. This is what a stream of frames costs.
    void move_list(int rows_up, int rows_kept);
    void draw_detail();

private:
    void draw_chips();
    void draw_row(CapturedFrame& frame, int y);
    void draw_empty_list();
    void draw_detail_line(Rect area, int line);
    void draw_hint(Rect area);
    void draw_panel(Rect area);
    void mono(Point place, std::string_view text, int room, Color color);

    Canvas& canvas_;
    const VovuLayout& layout_;
    Scene scene_;
};
