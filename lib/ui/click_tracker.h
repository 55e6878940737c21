#pragma once

#include <optional>
#include <utility>

// Follows the pointer over a window's controls. A click is a press and a release on the same one.
// Each function takes the control under the pointer, if there is one.
template <typename Control>
class ClickTracker {
public:
    using Target = std::optional<Control>;

    // The control to draw lighter.
    const Target& hot() const { return hot_; }

    // Answers whether that is news.
    bool hover(Target under) { return std::exchange(hot_, under) != under; }
    void press(Target under) { pressed_ = under; }
    // Answers the control that was clicked.
    Target release(Target under) { return std::exchange(pressed_, std::nullopt) == under ? under : std::nullopt; }

private:
    Target hot_, pressed_;
};
