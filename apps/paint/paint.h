#pragma once

#include "apps/paint/paint_state.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"

// The paint app: it hands the pointer and the keys to the controls, the pop-ups or the picture.
class Paint final : public App {
public:
    std::string title() const override;
    std::string icon_glyph() const override { return "★"; }
    Color icon_color() const override { return 0xFFD946EF; }
    Size initial_size() const override { return PaintLayout::FULL_SIZE; }

    void opened() override;
    void open_file(const std::string& name) override;
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void resized(Size) override;

    const PaintState& state() const { return state_; }

private:
    PaintLayout layout() const { return PaintLayout(client_size()); }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;
    Point in_picture(Point pointer) const { return pointer - layout().area.origin() + state_.view; }
    // A handler that runs short of memory refuses what it was asked, tells the user and leaves the window as it was.
    template <class Handler>
    void refusing(std::string_view act, std::string_view what, Handler&& handler);
    void draw_window(Canvas& canvas);
    void changed_chrome();
    void scroll_view(Point step);

    void wheel(const MouseEvent& event);
    void hover(Point pointer);
    void press(const MouseEvent& event);
    void press_file_list(Point pointer);
    // From the file list, which is closed by now.
    void pick_file(const std::optional<std::string>& name);
    void press_control(PaintControl control);
    void drag(Point pointer);
    void release();
    void use_mixed_color();

    void control_key(Key key);
    void plain_key(const KeyEvent& event);
    void cancel();
    void open_file_list();
    void save_file();

    PaintState state_;
    KeysButton keys_;
    std::optional<Point> panned_from_;
    std::optional<Canvas> chrome_; // none when the controls have changed
    Color chrome_accent_ = 0;
    bool draw_refused_ = false; // told once until a draw succeeds again
};
