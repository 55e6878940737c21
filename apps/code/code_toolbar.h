#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "apps/code/code_text.h"
#include "lib/ui/drop_list.h"

// The code window's buttons, the name of its file and the list of files to open. It only draws and answers hit tests.
class CodeToolbar {
public:
    enum class Button { RUN, SAVE, OPEN, NEW, SHARE };

    struct Shown {
        std::string_view file_name;
        bool modified;
        bool running;
    };

    static constexpr int H = 52;

    static Rect button_rect(Button button);
    // Where the button is drawn in a toolbar of this width: none where it would not fit whole, so that a narrow window
    // leaves out buttons rather than cut one at its edge. Only buttons that have a key are left out, and their keys
    // still work.
    static std::optional<Rect> shown_rect(Button button, int width);
    // Where a toolbar that leaves out buttons, or has no room for the key hint, has its button of keys, at its right
    // end.
    static std::optional<Rect> keys_rect(const Shown& shown, int width);
    // Whether a whole toolbar has room for the key hint after the file's name.
    static bool hint_shown(const Shown& shown, int width);
    static std::string_view label(Button button);
    // Whether a toolbar of this width shows every button where a wide one does.
    static bool whole(int width);
    // The file's name and the key hint, as a toolbar of this width draws them.
    static std::vector<CodeText> texts(const Shown& shown, int width);

    // Answers whether something else is lit now. The width is the toolbar's.
    bool hover(Point pointer, int width);
    void press(Point pointer, int width);
    // The button that was pressed, if the pointer is still on it.
    std::optional<Button> release(Point pointer, int width);

    bool list_open() const { return list_.is_open(); }
    // The list opens below the Open button, within a window of this client size.
    void toggle_list(Size client);
    // Fits the open list to a new size, or closes it where the Open button is left out.
    void fit_list(Size client);
    void close_list() { list_.close(); }
    Rect list_rect() const { return list_.rect(); }
    std::optional<std::string> file_under(Point pointer) const { return list_.item_at(pointer); }
    // A key while the list is open: the file picked by it, if any.
    std::optional<std::string> list_key(const KeyEvent& event) { return list_.key(event); }
    // Wheel steps while the list is open: it scrolls, and the row now under the pointer is lit.
    bool list_wheel(Point pointer, int steps) {
        const bool scrolled = list_.wheel(steps);
        return list_.hover(pointer) || scrolled;
    }

    void draw(Canvas& canvas, const Shown& shown) const;
    void draw_list(Canvas& canvas, std::string_view current_file) const { list_.draw(canvas, current_file); }

private:
    void open_list(Size client);
    Color button_color(Button button, bool running) const;

    std::optional<Button> hot_button_;
    std::optional<Button> pressed_button_;
    DropList list_{"No files"};
};
