#pragma once

#include <string>
#include <vector>

#include "apps/games/shell/link_panel.h"

// An illustration above its caption, laid out for one width.
class TheseusPictureCard {
public:
    TheseusPictureCard(const Canvas& picture, std::string_view caption, int width, const LinkPanel::Metrics& metrics);

    int height() const { return size_.height; }
    void draw(Canvas& canvas, Point corner) const;

private:
    const Canvas& picture_;
    int pad_, radius_, line_h_;
    std::vector<std::string> caption_;
    Rect picture_place_;
    Size size_;
};
