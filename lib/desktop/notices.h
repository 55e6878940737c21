#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "lib/desktop/damage.h"
#include "lib/desktop/overlay.h"
#include "lib/platform/hw.h"
#include "lib/ui/layout_box.h"

// The short texts that stack up in the top right corner and go by themselves.
class Notices final : public Overlay {
public:
    static constexpr Ticks LIFETIME = 300;

    explicit Notices(Damage& damage) : damage_(damage) {}

    // A text in the look of a notice, at the top centre and without glass. It answers where it has drawn.
    static Rect draw_banner(Canvas& back, std::string_view text);

    std::vector<std::string> texts() const;
    // The texts as they are drawn, on the screen, as the layout's checks see them.
    std::vector<LayoutBox> layout_boxes() const;
    void add(std::string_view text, Ticks now);
    void expire(Ticks now);

    void draw(Canvas& back, Frost& frost) const override;

private:
    struct Notice {
        std::string text;
        std::string shown; // cut to the screen's width
        int width;
        Ticks last_tick;
    };

    int count_on_screen() const;
    Rect panel(int index) const;
    void damage_all();

    Damage& damage_;
    std::deque<Notice> notices_;
};
