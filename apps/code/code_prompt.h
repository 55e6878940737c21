#pragma once

#include <optional>
#include <string>

#include "apps/code/code_text.h"
#include "lib/ui/editing/selectable_text.h"
#include "lib/ui/editing/text_search.h"
#include "lib/ui/text_field.h"

// The band below the toolbar in which the user finds a text or goes to a line.
class CodePrompt {
public:
    enum class Mode { CLOSED, FIND, GO_TO_LINE };

    static constexpr int H = 38;
    // The name of the text that tells what the last search found.
    static constexpr std::string_view NOTE = "match note";

    bool is_open() const { return mode_ != Mode::CLOSED; }
    bool finding() const { return mode_ == Mode::FIND; }
    int height() const { return is_open() ? H : 0; }
    // The text looked for; empty unless the prompt is finding.
    std::string query() const { return mode_ == Mode::FIND ? field_.text() : ""; }
    const std::string& note() const { return note_; }
    void clear_note() { note_.clear(); }

    // The text is selected, so that typing replaces it.
    void open(Mode mode, std::string text);
    // Answers whether the prompt has used the key.
    bool key(const KeyEvent& event, SelectableText& buffer);
    // Selects the next match (1) or the previous one (-1).
    void find_from_cursor(SelectableText& buffer, int direction);

    void draw(Canvas& canvas, int top) const;
    // Where the field lies in the band, and the texts around it, in a window of this width.
    Rect field_box(int top, int width) const;
    std::vector<CodeText> texts(int top, int width) const;

private:
    static constexpr int FIELD_LIMIT = 80;

    void entered(int direction, SelectableText& buffer);
    void show_match(SelectableText& buffer, TextPosition start, int direction);

    Mode mode_ = Mode::CLOSED;
    TextField field_{"", FIELD_LIMIT};
    std::string note_;
};
