#pragma once

#include "apps/vovu/vovu_painter.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"

class Ping;

// The capture viewer: lists the frames that come and go while it is open, filters them and explains the chosen one.
// Typing always goes to the filter.
class Vovu : public App {
public:
    std::string title() const override { return "Vovu"; }
    std::string icon_glyph() const override { return "←→"; }
    Color icon_color() const override { return 0xFF7C3AED; }
    Size initial_size() const override { return {860, 560}; }

    void opened() override;
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void resized(Size size) override;
    void closed() override;
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

    VovuLayout layout() const { return VovuLayout(client_size()); }
    VovuPainter::Scene scene() const;

private:
    static constexpr int FILTER_LIMIT = 40, SCROLL_LINES = 3;

    // The parts that the next draw repaints.
    enum Part { STATUS = 1, BAR = 2 | STATUS, LIST = 4, DETAIL = 8, ALL = BAR | LIST | DETAIL };

    bool control_key(Key key);
    bool list_key(Key key);
    void press(Point place);
    void press_label(std::string_view label);
    void wheel(const MouseEvent& event);

    void choose(int row);
    void choose_none();
    void set_filter(std::string words);
    void refilter();
    void empty_list();
    void toggle_pause();
    void ping_gateway();
    bool copy_selection();
    void scroll_detail(int lines);
    void list_changed();
    void repaint(int parts);
    void paint_list(VovuPainter& painter, bool whole);
    std::vector<PacketCapture::Frame> rows_in_view() const;

    TextField field_{"", FILTER_LIMIT};
    FrameList list_;
    FrameDetail detail_;
    std::optional<PacketCapture::Watcher> watcher_;
    std::shared_ptr<Ping> ping_;
    std::string_view hover_;
    bool paused_ = false;
    int stale_ = ALL;
    // What the list's rows showed when they were last painted.
    std::vector<PacketCapture::Frame> painted_rows_;
    PacketCapture::Frame painted_choice_;
    KeysButton keys_;
};
