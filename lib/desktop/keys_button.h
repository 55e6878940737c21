#pragma once

#include <span>
#include <string>
#include <vector>

#include "lib/desktop/app.h"

// The one way that every app keeps known what a narrow window leaves out: a small button "Keys" in place of the
// controls that give way, which lists, while the pointer rests on it, the keys of the functions that no control shown
// whole reaches. It shows only while something is left out, and its list is what the layout check reads.
class KeysButton {
public:
    static constexpr std::string_view NAME = "keys", LABEL = "Keys";
    static constexpr int PAD = 6;

    // The room that the button takes in a toolbar, and the least in which its label still shows whole.
    static int width();
    static int least_width();
    // "Ctrl+S  save", a line for each function with a key that none of these boxes reaches inside the room.
    static std::vector<std::string> left_out(std::span<const App::Function> functions,
                                             std::span<const App::LayoutBox> boxes, Rect room);

    // Adds the button at this place to the boxes of an app's layout, with the list as its tip, when anything is left
    // out of them.
    void tell(std::vector<App::LayoutBox>& boxes, std::span<const App::Function> functions, Rect place,
              Rect room) const;
    // Where the pointer is, in the app's coordinates; answers whether the list shows or hides now.
    bool hover(Point pointer, std::span<const App::LayoutBox> boxes);
    bool showing() const { return shown_; }
    // Draws the button that the boxes tell, and over everything its list while the pointer rests on it.
    void draw(Canvas& canvas, std::span<const App::LayoutBox> boxes) const;

private:
    bool shown_ = false;
};
