/*
 * Holds the state of one terminal window: the shell with its screen, the input field, and the
 * cursor's blink and last look. Events change the field or the shell, while output arrives through
 * write() and lands on the same screen that draw() reads. The screen belongs to the shell, so the
 * window reaches it through there.
 */
#pragma once

#include "apps/terminal/terminal_painter.h"
#include "apps/terminal/terminal_shell.h"
#include "lib/desktop/app.h"
#include "lib/ui/cursor_blink.h"
#include "lib/ui/text_field.h"

// The terminal's window: it edits the input line, hands finished lines to the shell and shows the shell's screen.
class Terminal : public App {
public:
    static constexpr int INPUT_LIMIT = 400;

    std::string title() const override { return shell_.in_irb() ? "Terminal — irb" : "Terminal"; }
    std::string icon_glyph() const override { return ">_"; }
    Color icon_color() const override { return 0xFF2E3440; }
    Size initial_size() const override { return {720, 440}; }
    bool ends_programs() const override { return true; }

    void opened() override;
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    // The grid rounds down to whole cells: a client height of 440 gives (440 - 16) / 18 = 23 rows.
    void resized(Size size) override { screen().resize(TerminalPainter::grid_of(size)); }
    void closed() override { shell_.close(); }
    void write(std::string_view text) override { screen().write(text); }
    bool is_terminal() const override { return true; }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

    const TerminalShell& shell() const { return shell_; }
    const TextField& input() const { return input_; }

private:
    TerminalScreen& screen() { return shell_.screen(); }
    void plain_key(const KeyEvent& event);
    void control_key(const KeyEvent& event);
    void submit();
    void interrupt();
    void complete();
    TerminalPainter::Cursor cursor_now() const;

    // The window is still being built here, so the shell's constructor may keep the reference but
    // must not call the app through it.
    TerminalShell shell_{*this};
    TextField input_{"", INPUT_LIMIT};
    CursorBlink blink_;
    // The look as of the last tick, which tick() compares with the new one to redraw on a change.
    TerminalPainter::Cursor cursor_ = TerminalPainter::Cursor::OUTLINE;
};
