#pragma once

#include <optional>

#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"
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
    void resized(Size) override { shown_page_.reset(); }

    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

    static std::string memory_line();

private:
    // What the canvas holds of the page, if it does.
    struct ShownPage {
        Color accent;
        int scroll;

        bool operator==(const ShownPage&) const = default;
    };

    int most_scroll() const;
    void keys_changed();
    void scroll_by(int pixels);

    std::optional<ShownPage> shown_page_;
    // How far the page is scrolled up, in a window shorter than it.
    int scroll_ = 0;
    std::string shown_line_;
    KeysButton keys_;
    Ticks refresh_at_ = 0;
};
