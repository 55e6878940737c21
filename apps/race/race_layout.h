#pragma once

#include <optional>
#include <vector>

#include "apps/race/race_scenes.h"

// The scenes' tabs come first, in the scenes' own order.
enum class RaceButton { MANDELBROT, PLASMA, QUEENS, PAUSE, RESTART };

// Where everything lies in a race window of some size.
class RaceLayout {
public:
    static constexpr int MARGIN = 16;
    static constexpr int BAR_H = 44, TAB_W = 104, BUTTON_W = 84, BUTTON_H = 28;
    static constexpr int LABEL_H = 24, STATS_H = 52, RESULT_H = 92, HINT_H = 24, SOURCE_LINE_H = 17;
    // The result strip's lines: the first from its top, the second and the bars below it, each with its own height.
    static constexpr int RESULT_LINE_H = 36, RESULT_SECOND_LINE_H = 60, RESULT_BARS_H = 82;
    static constexpr int MAX_ZOOM = 3;
    // The height kept for the source before the pictures may grow beyond their own size.
    static constexpr int SOURCE_ROOM = 110;
    static constexpr Size INITIAL_SIZE{2 * 2 * RaceScenes::WIDTH + 3 * MARGIN, 604};

    enum class Side { COMPILED, INTERPRETED };

    struct PlacedButton {
        RaceButton button;
        Rect box;
    };

    explicit RaceLayout(Size client);

    // Those that the bar has room for.
    std::vector<PlacedButton> buttons() const;
    std::optional<RaceButton> button_at(Point point) const;
    // At the bar's end, where it has no room for Pause and Restart; empty where it has.
    Rect keys() const;

    // Screen pixels to a scene pixel; 0 when there is no room for the pictures.
    int zoom() const { return zoom_; }
    Rect label(Side side) const;
    Rect picture(Side side) const;
    Rect stats(Side side) const;
    // In a window too short for the whole strip, what of it the window shows, as long as that holds its first line.
    Rect result() const;

    // At least one, so that there is something to scroll by.
    int source_rows() const;
    bool source_shown() const;
    Rect source() const;
    // Empty in a window too short for it below the lanes.
    Rect hint() const;

private:
    int lane_w() const;
    int fitting_zoom() const;
    Rect across(int top, int height) const;
    Rect whole_result() const;
    int source_top() const;

    Size client_;
    int zoom_;
};
