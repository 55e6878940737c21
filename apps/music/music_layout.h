#pragma once

#include <optional>

#include "lib/gfx/geometry.h"

// Where everything lies in the music window, for drawing and hit testing alike. What finds no room is left out.
class MusicLayout {
public:
    static constexpr int MARGIN = 16, ART = 176, PLAYLIST_W = 250, ROW_H = 52, BAR_GAP = 4;
    static constexpr int FULL_INFO_H = 230, BRIEF_INFO_H = 20, PLAY_RADIUS = 26, SKIP_RADIUS = 20;

    enum class Control { PROGRESS, VOLUME, ORDER, PREVIOUS, PLAY, NEXT };

    // The playlist is scrolled as close to the wanted first row as it can be.
    MusicLayout(Size size, int songs, int first_row);

    Size size() const { return size_; }
    // The column left of the playlist.
    Rect main() const;
    std::optional<Rect> cover() const;
    // The room for the song's title and what goes with it. A low window has a brief one, of title and composer, in the
    // band above the progress row.
    std::optional<Rect> info() const;
    bool brief_info() const { return size_.height < FULL_INFO_H; }
    // A window too low for even the brief information has a line below the buttons instead, where there is room for
    // one in the small font.
    std::optional<Rect> footer() const;
    std::optional<Rect> visualizer() const;
    int bar_w() const;

    int progress_y() const { return size_.height - 116; }
    Rect progress_track() const { return Rect::at(MARGIN, progress_y() + 22, main().width(), 6); }
    // Of PREVIOUS, PLAY or NEXT.
    Point button_center(Control button) const;
    std::optional<Rect> volume() const;
    std::optional<Rect> order() const;
    // The button that lists the keys of what the window leaves out, in the middle of the times' row, which is always
    // shown; none while the volume and the order have their controls.
    std::optional<Rect> keys() const;
    // The times at either end of the progress row, as wide as the widest time.
    Rect elapsed_time() const;
    Rect total_time() const;

    std::optional<Rect> playlist() const;
    int first_row() const { return first_row_; }
    int end_row() const { return std::min(first_row_ + playlist_rows(), songs_); }
    // How many fit.
    int playlist_rows() const;
    // Across the whole playlist.
    Rect row(int index) const;

    std::optional<Control> control_at(Point point) const;
    std::optional<int> row_at(Point point) const;

    bool operator==(const MusicLayout&) const = default;

private:
    bool compact() const;
    int controls_y() const { return size_.height - 48; }
    Rect times_row() const;
    int playlist_x() const { return size_.width - MARGIN - PLAYLIST_W; }

    Size size_;
    int songs_;
    int first_row_;
};
