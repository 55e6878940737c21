#pragma once

#include "apps/code/code_live_runner.h"
#include "apps/code/code_program_runner.h"
#include "apps/code/code_toolbar.h"
#include "apps/code/code_workspace.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"
#include "lib/ui/cursor_blink.h"

// The code editor's window. It edits one file at a time, runs it and shares it, and saves it before it lets go of it.
class Code : public App {
public:
    Code();

    std::string title() const override;
    std::string icon_glyph() const override { return "{}"; }
    Color icon_color() const override { return 0xFF5B6CFF; }
    Size initial_size() const override { return {780, 540}; }

    void opened() override;
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void resized(Size size) override;
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;
    void closed() override;
    void write(std::string_view text) override;
    void open_file(const std::string& name) override;

    // Shows a text that counts as saved under this name. It may come before the window does.
    void load_text(const std::string& name, std::string_view text);
    // The same for a text that has no file yet. It never replaces one: a name that is taken gets a number.
    void load_unstored(const std::string& name, std::string_view text);
    // Shows a program that came in a link, without running or storing it.
    void open_shared(const std::string& name, std::string_view text);

    const CodeWorkspace& workspace() const { return workspace_; }

private:
    CodeDocument& document() { return workspace_.document; }
    void load(CodeDocument next);
    void save();
    void save_if_modified();
    void reload_if_changed_elsewhere();
    void new_buffer();
    void share();
    void request_run();

    void route_key(const KeyEvent& event);
    void hide_keys_under_list();
    void press(const MouseEvent& event);
    void drag(Point pointer);
    void release(Point pointer);
    void wheel(const MouseEvent& event);
    void tick_blink();
    // Anything but a blink or new output must call this, for a draw of the whole window.
    void changed();

    CodeWorkspace workspace_;
    CodeToolbar toolbar_;
    KeysButton keys_;
    // Where the toolbar has its button of keys, if it does.
    std::optional<Rect> keys_rect() const;
    std::vector<LayoutBox> toolbar_boxes() const;
    CodeProgramRunner program_{*this, workspace_};
    CodeLiveRunner live_{*this, workspace_};
    CursorBlink blink_;
    Color drawn_accent_ = 0;
    bool loaded_ = false;
    bool selecting_ = false; // A press in the editor is being held.
    bool cursor_lit_ = false;
    bool full_redraw_ = true;
    bool output_stale_ = false;
};
