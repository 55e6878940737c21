#pragma once

#include "apps/race/race_heat.h"
#include "apps/race/race_layout.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"

// The same scene computed twice, side by side: by compiled code and by the interpreter, each against the clock.
class Race final : public App {
public:
    std::string title() const override { return "Race"; }
    std::string icon_glyph() const override { return "▶▶"; }
    Color icon_color() const override { return 0xFFB91C1C; }
    Size initial_size() const override { return RaceLayout::INITIAL_SIZE; }

    void opened() override;
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void resized(Size) override;

    const RaceHeat& heat() const { return *heat_; }
    int source_scroll() const { return source_scroll_; }

private:
    RaceLayout layout() const { return RaceLayout(client_size()); }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

    void handle_key(const KeyEvent& event);
    void handle_mouse(const MouseEvent& event);
    void choose(RaceScenes::Kind kind);
    void restart() { start_heat(heat_->kind()); }
    void start_heat(RaceScenes::Kind kind);
    void toggle_pause();
    void press(RaceButton button);
    void hover(std::optional<RaceButton> button);
    void scroll_source(int lines);
    void redraw_everything();
    // A handler that runs short of memory leaves the race as it was, paints the whole window at the next draw and
    // tells the user, once until a handler has what it needs again.
    template <class Handler>
    void refusing(Handler&& handler);

    std::shared_ptr<RaceHeat> heat_;
    std::vector<std::string> source_lines_;
    int source_scroll_ = 0;
    std::optional<RaceButton> hot_;
    KeysButton keys_;
    // The accent in which the setting stands on the canvas; none while it has to be painted anyway.
    std::optional<Color> setting_accent_;
    bool refused_ = false;
};
