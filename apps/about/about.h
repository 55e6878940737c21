#pragma once

#include <optional>

#include "lib/desktop/app.h"
#include "lib/platform/hw.h"

// The window that introduces the system and shows how much memory it uses.
class About : public App {
public:
    std::string title() const override { return "About Velmar"; }
    std::string icon_glyph() const override { return "i"; }
    Color icon_color() const override { return 0xFFC2185B; }
    Size initial_size() const override { return {560, 580}; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void resized(Size) override { page_accent_.reset(); }

    std::vector<LayoutBox> layout_boxes() const override;

    static std::string memory_line();

private:
    // The accent in which the canvas holds the page, if it does.
    std::optional<Color> page_accent_;
    std::string shown_line_;
    Ticks refresh_at_ = 0;
};
