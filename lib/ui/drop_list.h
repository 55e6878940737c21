#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/base/numbers.h"
#include "lib/gfx/canvas.h"
#include "lib/input/key_event.h"

// A pop-up list of texts below one of an app's buttons. While it is open, its owner passes it the pointer and every
// key, draws it last, and closes it at the next press.
class DropList {
public:
    static constexpr int ITEM_H = 30, PAD = 6;

    // The text is shown when there are no items.
    explicit DropList(std::string empty_text) : empty_text_(std::move(empty_text)) {}

    // The list takes the room's corner and width, and shows as many rows as the room's height holds. When that is
    // fewer than the items, the rows scroll and a bar at the right edge shows where the shown rows lie among them.
    void open(std::vector<std::string> items, Rect room);
    void close() { open_ = false; }
    bool is_open() const { return open_; }
    const std::vector<std::string>& items() const { return items_; }
    Rect rect() const;

    // Lights the row under the pointer, and answers whether that changed.
    bool hover(Point pointer);
    std::optional<std::string> item_at(Point pointer) const;
    // Every key while it is open, so that none reaches what the list lies over: Up and Down light the row above or
    // below and scroll it into view, Enter closes the list and answers the lit row's item, or with none lit the first
    // shown, and any other key only closes it.
    std::optional<std::string> key(const KeyEvent& event);
    // Scrolls by wheel steps, a row a step, and answers whether that changed what is shown.
    bool wheel(int steps);
    // The first item shown, and how many are.
    int first_shown() const { return first_; }
    int shown_count() const;

    // The item that equals `current` is marked.
    void draw(Canvas& canvas, std::string_view current) const;

private:
    Rect row(int index) const;
    std::optional<int> index_at(Point pointer) const;
    bool scrolls() const { return shown_count() < count_of(items_); }
    void scroll_to(int first);

    std::string empty_text_;
    std::vector<std::string> items_;
    Rect room_ = Rect::at(0, 0, 220, 0);
    bool open_ = false;
    int fitting_ = 1;
    int first_ = 0;
    std::optional<int> hot_;
};
