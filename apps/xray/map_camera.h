#pragma once

#include "lib/gfx/geometry.h"

// Turns the map's layout units into pixels. At a zoom of 100 percent the whole map fits the view.
class MapCamera {
public:
    // Scales are thousandths of a pixel for each layout unit.
    static constexpr int SCALE_UNIT = 1000;
    static constexpr int MAP_PAD = 24, MAX_PAN = 4000;
    static constexpr int ZOOM_MIN = 20, ZOOM_FIT = 100, ZOOM_MAX = 600, NEIGHBORHOOD_MAX_ZOOM = 500;

    // The box around all nodes.
    explicit MapCamera(Rect bounds) : bounds_(bounds) {}

    Rect view() const { return view_; }
    int zoom() const { return zoom_; }
    Point pan() const { return pan_; }
    int64_t current_scale() const { return std::max<int64_t>(fit_scale_ * zoom_ / ZOOM_FIT, 1); }
    // Where the map's centre is drawn, and how far from there a place in the layout is.
    Point anchor() const { return middle(view_) + pan_; }
    Point offset_of(Point place) const;
    Point project(Point place) const { return anchor() + offset_of(place); }

    // Zoom and pan stay as they are.
    void layout(Rect view);
    void reset();
    void pan_by(Point step);
    void zoom_by(int step);
    // Fills the view with a part of the map.
    void frame(Rect part);

private:
    static Point middle(Rect box) { return box.origin().moved(box.width() / 2, box.height() / 2); }
    int64_t scale_to_fit(Rect box) const;

    Rect bounds_;
    Rect view_ = Rect::of({1, 1});
    int64_t fit_scale_ = scale_to_fit(bounds_);
    int zoom_ = ZOOM_FIT;
    Point pan_;
};
