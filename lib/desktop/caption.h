#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/desktop/damage.h"
#include "lib/desktop/overlay.h"

// The wide panel above the taskbar: a heading, a hint beside it, and two lines of text.
class Caption final : public Overlay {
public:
    Caption(Damage& damage, Rect work_area);

    bool shown() const { return content_.has_value(); }
    // What does not fit into the two lines is left out.
    void show(std::string_view heading, std::string_view text, std::string_view hint);
    void hide();

    void draw(Canvas& back, Frost& frost) const override;

private:
    struct Content {
        std::string heading, hint;
        std::vector<std::string> lines;
    };

    Damage& damage_;
    Rect panel_;
    std::optional<Content> content_;
};
