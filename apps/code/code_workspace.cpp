/*
 * Keeps the buffer, the scroll position and the output pane of a code window in step. Wherever a
 * size or a limit is needed, a fresh CodeLayout is built from the present state. A run begins with
 * prepare_run(), and show_error() then appends to the pane it emptied.
 */
#include "apps/code/code_workspace.h"

#include "apps/code/code_toolbar.h"
#include "lib/base/text.h"
#include "lib/ui/ui.h"

CodeLayout CodeWorkspace::layout() const {
    return {size, CodeToolbar::H + prompt.height(), buffer().line_count(), UI::mono_w(), scroll, output_shown};
}

void CodeWorkspace::scroll_to_cursor() {
    scroll = layout().scroll_showing(buffer().cursor());
}

void CodeWorkspace::scroll_by(int lines) {
    scroll.line = std::clamp(scroll.line + lines, 0, layout().max_scroll());
}

void CodeWorkspace::tell(std::string_view text, Color color) {
    output.set_columns(layout().output_columns());
    output.add(text, color);
    output_shown = CodeLayout::Output::OPEN;
}

void CodeWorkspace::prepare_run() {
    output.clear();
    output.set_columns(layout().output_columns());
    output_shown = CodeLayout::Output::OPEN;
    document.set_error_line(std::nullopt);
}

void CodeWorkspace::show_error(std::string_view text, std::optional<int> line, Cursor cursor) {
    Color color = ERROR;
    // The exchange hands out ERROR once and ERROR_DETAIL from then on, so just the first line of a
    // message stands out.
    for (const std::string& piece : Text::split(text, "\n"))
        output.add(piece, std::exchange(color, ERROR_DETAIL));
    if (!line)
        return;

    // A number outside the buffer marks its nearest line: of 10 lines, 0 gives index 0 and 99
    // gives index 9.
    const int index = std::clamp(*line, 1, buffer().line_count()) - 1;
    document.set_error_line(index);
    if (cursor == Cursor::FOLLOWS) {
        buffer().move_to({index, 0});
        buffer().move_end();
        scroll_to_cursor();
    }
}

std::optional<int> error_line_in(std::string_view message) {
    constexpr std::string_view MARK = "(eval):";
    // A mark without a digit behind it is passed over, so "(eval):x (eval):12" gives 12.
    for (size_t found = message.find(MARK); found != std::string_view::npos; found = message.find(MARK)) {
        message.remove_prefix(found + MARK.size());
        if (!message.empty() && Text::is_digit(message.front()))
            return saturate<int>(Text::to_i(message));
    }
    return std::nullopt;
}
