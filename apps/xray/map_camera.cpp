/*
 * Combines a scale that fits the whole map into the view with a zoom in percent and a pan in
 * pixels. layout() must follow a change of the view, since it recomputes the fitting scale on
 * which offset_of() and frame() rely.
 */
#include "apps/xray/map_camera.h"

Point MapCamera::offset_of(Point place) const {
    const int64_t scale = current_scale();
    const Point center = middle(bounds_);
    // Far beyond any screen, and still safe to add to.
    static constexpr int64_t FAR = 1 << 29;
    const auto scaled = [scale](int64_t units) {
        // Rounds down on both sides of the centre: at a scale of 1500, 1 unit becomes 1 pixel and
        // -1 becomes -2.
        return static_cast<int>(std::clamp(floor_div(units * scale, SCALE_UNIT), -FAR, FAR));
    };
    return {scaled(int64_t{place.x} - center.x), scaled(int64_t{place.y} - center.y)};
}

void MapCamera::layout(Rect view) {
    view_ = Rect::at(view.origin(), {std::max(view.width(), 1), std::max(view.height(), 1)});
    fit_scale_ = scale_to_fit(bounds_);
}

void MapCamera::reset() {
    zoom_ = ZOOM_FIT;
    pan_ = {};
}

void MapCamera::pan_by(Point step) {
    pan_ = {std::clamp(pan_.x + step.x, -MAX_PAN, MAX_PAN), std::clamp(pan_.y + step.y, -MAX_PAN, MAX_PAN)};
}

void MapCamera::zoom_by(int step) {
    zoom_ = std::clamp(zoom_ + step, ZOOM_MIN, ZOOM_MAX);
}

void MapCamera::frame(Rect part) {
    // With a fitting scale of 500, a part that would fit at 1000 gets a zoom of 200. The zoom is
    // set before offset_of() is called, which measures with it.
    zoom_ = std::clamp(saturate<int>(scale_to_fit(part) * ZOOM_FIT / fit_scale_), ZOOM_FIT, NEIGHBORHOOD_MAX_ZOOM);
    pan_ = {};
    pan_by(-offset_of(middle(part)));
}

int64_t MapCamera::scale_to_fit(Rect box) const {
    const auto along = [](int pixels, int units) {
        return int64_t{std::max(pixels - 2 * MAP_PAD, 1)} * SCALE_UNIT / std::max(units, 1);
    };
    // The tighter direction decides. A view 1048 pixels wide has 1000 between its pads, so 2000
    // units give 500. The result is at least 1 because frame() divides by it.
    return std::max<int64_t>(std::min(along(view_.width(), box.width()), along(view_.height(), box.height())), 1);
}
