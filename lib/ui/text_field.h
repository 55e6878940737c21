#pragma once

#include <string>
#include <string_view>

#include "lib/gfx/canvas.h"
#include "lib/input/key_event.h"

struct TextFieldOptions {
    bool focused = false;
    // Shown while the field is empty and not focused.
    std::string_view placeholder;
    FontId font = Gfx::UI;
};

// A one-line text input. Its owner keeps the focus and the place, hands it keys and draws it.
// The cursor and the limit count characters, and the only selection is the whole text.
class TextField {
public:
    static constexpr int DEFAULT_LIMIT = 200;

    // The limit holds only for insertion: a text that is given whole is never cut.
    explicit TextField(std::string text = "", int limit = DEFAULT_LIMIT);

    const std::string& text() const { return text_; }
    bool empty() const { return text_.empty(); }
    int cursor() const { return cursor_; }
    int limit() const { return limit_; }
    bool all_selected() const { return all_selected_; }

    // Puts the cursor at the end.
    void set_text(std::string text);
    void clear() { set_text(""); }
    void select_all();
    // At the cursor, or in place of the selection.
    void insert(std::string_view text);
    // Answers whether the key is one of the field's, whether or not it changed anything. The others are the owner's.
    bool key(const KeyEvent& event);

    void draw(Canvas& canvas, Rect box, const TextFieldOptions& options = {}) const;
    // Without the box, for an owner that draws its own.
    void draw_text(Canvas& canvas, Rect area, const TextFieldOptions& options = {}) const;

private:
    bool control_key(Key key);
    bool plain_key(const KeyEvent& event);
    void erase(int before, int after);
    void move_cursor(int column);

    std::string text_;
    int limit_;
    int cursor_ = 0;
    bool all_selected_ = false;
};
