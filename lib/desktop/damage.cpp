/*
 * Collects changed areas for the next frame, cut to the screen. A new rectangle that meets a
 * listed one is dropped, joined with it or cut around it, which keeps the list free of overlaps.
 */
#include "lib/desktop/damage.h"

#include <numeric>

namespace {

constexpr int64_t SPARE_PIXELS = 2000;

} // namespace

bool Damage::worth_joining(Rect one, Rect other) {
    // Two squares of 100 x 100, shifted by 50 both ways, cover 17,500 pixels; the 22,500 around
    // them exceed the limit of 21,687, so they stay apart.
    const int64_t covered = one.area() + other.area() - one.intersection(other).area();
    return one.united(other).area() <= covered + covered / 8 + SPARE_PIXELS;
}

void Damage::add(Rect area) {
    area = area.intersection(screen_);
    if (area.empty())
        return;
    insert(area);
    if (count_of(rects_) > MOST)
        rects_ = {
            std::accumulate(rects_.begin(), rects_.end(), area, [](Rect all, Rect next) { return all.united(next); })};
}

void Damage::insert(Rect rect) {
    const auto met = std::ranges::find_if(rects_, [&](Rect listed) { return listed.intersects(rect); });
    if (met == rects_.end())
        return rects_.push_back(rect);
    // A copy, because erasing and inserting change the list under the iterator.
    const Rect old = *met;
    if (old.contains(rect))
        return;
    if (worth_joining(old, rect)) {
        rects_.erase(met);
        // The larger rectangle may meet others, so it goes through the whole test again.
        return insert(old.united(rect));
    }
    for (const Rect piece : rect.around(rect.intersection(old)))
        insert(piece);
}
