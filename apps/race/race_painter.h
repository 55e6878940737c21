#pragma once

#include "apps/race/race_heat.h"
#include "apps/race/race_layout.h"
#include "lib/gfx/canvas.h"
#include "lib/gfx/theme.h"

// Paints a race window, in two layers: the setting, which changes only with the user's input, and the race itself.
class RacePainter {
public:
    static constexpr Color PICTURE_BACK = RaceLane::BLANK;
    static constexpr Color COMPILED_COLOR = Theme::GREEN, INTERPRETED_COLOR = Theme::YELLOW;
    static constexpr std::string_view HINT = "1 2 3 scene    Space pause    R restart    ↑ ↓ the source";

    RacePainter(Canvas& canvas, const RaceHeat& heat) : canvas_(canvas), layout_(canvas.size()), heat_(heat) {}

    // The background, the bar, the lanes' labels, the source from that line on, and the hint.
    void draw_setting(std::optional<RaceButton> hot, std::span<const std::string> source_lines, int scroll);
    // The lanes and the strip that compares them.
    void draw_race();

    // One of a lane's lines of numbers, where it is drawn in the lane's band.
    struct StatsLine {
        std::string text;
        Point place;
        FontId font;
        Color color;
    };
    static std::vector<StatsLine> stats_lines(const RaceLane& lane, std::string_view round_name, Rect band);
    static std::string_view caption(RaceButton button, const RaceHeat& heat);
    // A lane's label as it is drawn, and its box.
    static std::string label_text(const RaceLane& lane, Rect label);
    static Rect label_box(Rect label) { return label.inset(18, 1, 0, 0); }

private:
    using Side = RaceLayout::Side;

    const RaceLane& lane(Side side) const { return side == Side::COMPILED ? heat_.compiled() : heat_.interpreted(); }

    void draw_label(Side side, Color color);
    void draw_source(std::span<const std::string> lines, int scroll);
    void draw_lane(Side side);
    void draw_picture(const RaceLane& lane, Rect area);
    void draw_count(const RaceLane& lane, Rect area);
    void draw_stats(const RaceLane& lane, Rect band);
    void draw_result();
    void draw_first_round(Rect strip);
    void draw_comparison(Rect strip, const RaceLane::Result& slow, int64_t fast);
    void draw_bar(Point place, std::string_view name, int64_t micros, int length, Color color);
    void repaint_panel(Rect area, Color color);

    Canvas& canvas_;
    RaceLayout layout_;
    const RaceHeat& heat_;
};
