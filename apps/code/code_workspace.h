#pragma once

#include <string>

#include "apps/code/code_document.h"
#include "apps/code/code_layout.h"
#include "apps/code/code_prompt.h"
#include "apps/code/output_log.h"

// All that a code window shows below its toolbar. The keys, the pointer and the runs change it; the painter reads it.
struct CodeWorkspace {
    // Whether the cursor goes to the line of an error. It must not while the user is typing.
    enum class Cursor { STAYS, FOLLOWS };

    static constexpr Color ERROR = 0xFFFF6B7A, ERROR_DETAIL = 0xFFB08A92;

    Size size;
    CodeDocument document;
    TextPosition scroll;
    CodePrompt prompt;
    OutputLog output;
    std::string status = "Press F5 to run";
    CodeLayout::Output output_shown = CodeLayout::Output::FOLDED;

    TextBuffer& buffer() { return document.buffer(); }
    const TextBuffer& buffer() const { return document.buffer(); }
    CodeLayout layout() const;

    void scroll_to_cursor();
    void scroll_by(int lines);

    // Adds a line of the window's own to the output pane, where it stays in sight until the next run.
    void tell(std::string_view text, Color color);
    // Empties the output pane and takes the error mark away.
    void prepare_run();
    // Adds the text to the output pane and marks the line, if there is one. It counts from 1, as in the message.
    void show_error(std::string_view text, std::optional<int> line, Cursor cursor);
};

// The number in the first "(eval):12" of an error message.
std::optional<int> error_line_in(std::string_view message);
