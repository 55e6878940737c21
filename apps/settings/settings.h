#pragma once

#include <vector>

#include "apps/settings/settings_painter.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"
#include "lib/ui/click_tracker.h"

// The window for the wallpaper, the accent colour and the clock. Every change takes effect and is saved at once.
class Settings : public App {
public:
    std::string title() const override { return "Settings"; }
    std::string icon_glyph() const override { return "⚙"; }
    Color icon_color() const override { return 0xFF64748B; }
    Size initial_size() const override { return {600, 520}; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void resized(Size) override { shown_controls_.reset(); }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

private:
    // The boxes with what lies under the button of keys left out, as the button covers it.
    std::vector<LayoutBox> boxes(std::optional<Rect> keys) const;
    // At the top right corner of the sections, whatever their scroll, while anything is out of reach.
    std::optional<Rect> keys_place() const;
    void keys_changed();
    SettingsLayout layout() const { return {client_size(), scroll_}; }
    void scroll_by(int pixels);
    SettingsPainter::Controls controls() const;

    std::vector<Canvas> thumbnails_;
    ClickTracker<SettingsControl> pointer_;
    // How far the sections are scrolled up, in a window too short for them.
    int scroll_ = 0;
    // What the canvas holds.
    std::optional<SettingsPainter::Controls> shown_controls_;
    SettingsPainter::Readouts shown_readouts_;
    KeysButton keys_;
};
