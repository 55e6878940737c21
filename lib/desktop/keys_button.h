#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "lib/desktop/app.h"
#include "lib/input/key_event.h"
#include "lib/input/mouse_event.h"

// The one way that every app keeps known what a narrow window leaves out: a small button "Keys" in place of the
// controls that give way, which lists, while the pointer rests on it or from F1 to the next F1, the keys of the
// functions that no control shown whole reaches. It shows only while something is left out, and its list is what the
// layout check reads. F1 is the key that no app gives another use, so that a user with no pointer can read the list.
class KeysButton {
public:
    static constexpr std::string_view NAME = "keys", LABEL = "Keys";
    static constexpr int PAD = 6;
    static constexpr Key KEY = Key::F1;
    // The list's last line, where the list has room for it and it moves the list over no control without a key.
    static constexpr std::string_view KEY_LINE = "F1  show or hide these keys";

    // The room that the button takes in a toolbar, and the least in which its label still shows whole.
    static int width();
    static int least_width();
    // "Ctrl+S  save", a line for each function with a key that none of these boxes reaches inside the room.
    static std::vector<std::string> left_out(std::span<const App::Function> functions,
                                             std::span<const App::LayoutBox> boxes, Rect room);

    // Adds the button at this place to the boxes of an app's layout, with the list as its tip, when anything is left
    // out of them. The list names its own key where it still fits the room with that line.
    void tell(std::vector<App::LayoutBox>& boxes, std::span<const App::Function> functions, Rect place,
              Rect room) const;
    // Where the pointer is, in the app's coordinates; answers whether the list shows or hides now.
    bool hover(Point pointer, std::span<const App::LayoutBox> boxes);
    static bool is_key(const KeyEvent& event) { return event.key == KEY && !event.ctrl && !event.alt; }
    // On the key: shows the list of a button that the boxes tell, or hides it; answers whether there is a button.
    bool toggle(std::span<const App::LayoutBox> boxes);
    bool showing() const { return hovered_ || pinned_; }
    // Each key comes here before the app. F1 shows or hides the list, and Esc hides it; any other key hides it too and
    // goes on to the app, so that what the key does is never drawn under the list. Calls redraw where the list showed
    // or hid, and answers whether the key was the list's own, which the app then leaves alone.
    bool key(const KeyEvent& event, std::span<const App::LayoutBox> boxes, const std::function<void()>& redraw);
    // Each press, drag and release comes here before the app: a press anywhere in the window while the key holds the
    // list open hides it, on the list or beside it, as does one on the button that the pointer shows it from; it and
    // what follows it until the release reach nothing beneath, as a click that closes a menu does. Answers whether the
    // event was the list's.
    bool mouse(const MouseEvent& event, std::span<const App::LayoutBox> boxes, const std::function<void()>& redraw);
    // Where another list opens over the window: only one of them shows at a time.
    void hide() { hovered_ = pinned_ = false; }
    // Draws the button that the boxes tell, and over everything its list while the pointer rests on it.
    void draw(Canvas& canvas, std::span<const App::LayoutBox> boxes) const;

private:
    enum class Arrows { APART, PAIRED };
    static std::vector<std::string> lines_for(std::span<const App::Function> functions,
                                              const std::function<bool(const App::Function&)>& listed,
                                              Arrows arrows = Arrows::APART);

    bool hovered_ = false;
    bool pinned_ = false;  // by the key
    bool pressed_ = false; // on the list, until the release
};
