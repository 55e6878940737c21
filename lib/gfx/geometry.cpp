/*
 * Cuts what surrounds a hole into at most four strips that do not overlap: those above and below
 * span the full width, the side ones only the hole's height.
 */
#include "lib/gfx/geometry.h"

std::vector<Rect> Rect::around(Rect hole) const {
    std::vector<Rect> pieces;
    if (hole.top() > top())
        pieces.push_back(between(left(), top(), right(), hole.top()));
    if (hole.bottom() < bottom())
        pieces.push_back(between(left(), hole.bottom(), right(), bottom()));
    if (hole.left() > left())
        pieces.push_back(between(left(), hole.top(), hole.left(), hole.bottom()));
    if (hole.right() < right())
        pieces.push_back(between(hole.right(), hole.top(), right(), hole.bottom()));
    return pieces;
}
