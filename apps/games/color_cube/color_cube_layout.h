#pragma once

#include <optional>

#include "lib/gfx/geometry.h"

// Where the parts of the cube window lie, for one client size.
class ColorCubeLayout {
public:
    explicit ColorCubeLayout(Size client);

    bool compact() const { return client_.width < 360 || client_.height < 300; }
    Size client() const { return client_; }

    // The status line and the key hints begin at the corners of these. A tiny window has no footer.
    Rect header() const;
    Rect footer() const;
    // Empty unless the window is large.
    Rect sidebar() const;

    // The unfolded cube is a grid of 12 × 9 square cells.
    int cube_cell() const { return cell_; }
    Rect cell_rect(Point cell) const;
    Rect face_rect(int face) const;
    // The small label with a face's letter, in a free cell beside the face; none where the cell is too small for the
    // letter, which would reach over the stickers around it.
    std::optional<Rect> face_tag(int face) const;

    // The coloured strip above a face's column of turn controls; empty in a tiny window.
    Rect face_strip(int face) const;
    Rect control_rect(int control) const;
    std::optional<int> control_at(Point point) const;

private:
    struct Metrics {
        int margin, header_h, footer_h, action_h, turn_h, gap, turn_gap, turn_header_h, turn_header_gap;
    };

    Metrics choose_metrics() const;
    int sidebar_w() const;
    Rect content() const { return Rect::of(client_).inset(metrics_.margin); }
    Rect turn_grid() const;
    Rect turn_column(int face) const;
    Rect action_row() const;
    Rect middle_band() const;

    Size client_;
    Metrics metrics_;
    int cell_;
    Point net_origin_;
};
