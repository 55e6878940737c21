#pragma once

#include "apps/files/files_painter.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"
#include "lib/platform/port.h"

// The file manager's window: it turns the pointer and the keys into the actions of its browser.
class Files final : public App {
public:
    static constexpr Ticks POLL_TICKS = 100;

    std::string title() const override { return "Files"; }
    std::string icon_glyph() const override { return "☰"; }
    Color icon_color() const override { return 0xFF0EA5E9; }
    Size initial_size() const override { return {820, 480}; }

    void opened() override;
    void open_file(const std::string& name) override;
    void resized(Size) override { browser_.list().set_visible_rows(layout().visible_rows()); }
    void tick() override;
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;

    const FileBrowser& browser() const { return browser_; }

private:
    FilesLayout layout() const;
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;
    FilesPart part_at(Point point) const;

    void press(FilesPart part, bool double_click);
    std::optional<std::string> file_at(FilesPart part) const;
    // The row where the file is now, or nowhere if it has gone; the part itself for no file.
    FilesPart row_of(const std::optional<std::string>& file, FilesPart otherwise) const;
    void release(FilesPart part);
    void run_tool(FilesTool tool);
    void wheel(const MouseEvent& event);

    void confirm_key(Key key);
    void control_key(Key key);
    void list_key(const KeyEvent& event);
    void page(int direction);
    void focus_search();

    FileBrowser browser_;
    FilesPointer pointer_;
    KeysButton keys_;
    Ticks next_poll_ = 0;
    // A press that ends a rename takes the file under the pointer, wherever the new name moves the rows to. The second
    // press of a double click means that file too.
    std::optional<std::string> file_taken_from_rename_;
};
