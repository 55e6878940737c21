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

    // A text as drawn: cut to its room, and where it lies.
    struct Drawn {
        std::string name;
        Rect box;
        std::string text;
        FontId font;
        Color color;
    };

    VovuPainter(Canvas& canvas, const VovuLayout& layout, const Scene& scene)
        : canvas_(canvas), layout_(layout), scene_(scene) {}

    // What the list and a ping say on a machine without a network card.
    static constexpr std::string_view NO_CARD = "This machine has no network card.";

    static std::string status(const Scene& scene);
    // "Pause" reads "Resume" while paused.
    static std::string_view shown_label(std::string_view label, bool paused) {
        return label == VovuLayout::PAUSE && paused ? "Resume" : label;
    }
    // Every text that a whole repaint draws outside the field, the buttons and the chips, in the order it draws them.
    static std::vector<Drawn> texts(const VovuLayout& layout, const Scene& scene);

    void draw_bar();
    // The count of frames in the bar, which is all of the bar that new frames change.
    void draw_status();
    void draw_list();
    // Moves the rows in view up by a number of rows, of which that many are still in view, then paints the rest: the
    // rows that came in below, the scrollbar and the panel's rounded corners. This is what a stream of frames costs.
    void move_list(int rows_up, int rows_kept);
    void draw_detail();

private:
    static std::optional<Drawn> status_text(const VovuLayout& layout, const Scene& scene);
    static void add_titles(const VovuLayout& layout, std::vector<Drawn>& texts);
    static void add_row(const VovuLayout& layout, CapturedFrame& frame, int row, std::vector<Drawn>& texts);
    static Drawn empty_list_text(const VovuLayout& layout, const Scene& scene);
    static void add_detail_line(const Scene& scene, Rect area, int line, std::vector<Drawn>& texts);
    static void add_hint(Rect area, std::vector<Drawn>& texts);
    // The first line of the list's rows or of the detail area.
    static Rect row_line(const VovuLayout& layout, int row);
    static Rect detail_line(const VovuLayout& layout, const Scene& scene, int line);

    void draw_chips();
    void draw_panel(Rect area);
    void put(const std::vector<Drawn>& texts);

    Canvas& canvas_;
    const VovuLayout& layout_;
    Scene scene_;
};
