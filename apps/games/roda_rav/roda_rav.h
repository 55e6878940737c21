#pragma once

#include "apps/games/roda_rav/roda_rav_layout.h"
#include "apps/games/shell/best_records.h"
#include "apps/games/shell/repaint_notes.h"
#include "lib/desktop/keys_button.h"
#include "lib/platform/hw.h"

// The run game's window: it steers the runner by keys and clicks, times its steps and keeps the best score.
class RodaRav : public App {
public:
    std::string title() const override { return "Roda Rav"; }
    std::string icon_glyph() const override { return "●"; }
    Color icon_color() const override { return 0xFF0D9488; }
    Size initial_size() const override { return RodaRavLayout::INITIAL_SIZE; }

    void opened() override;
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void resized(Size) override { notes_.note_everything(); }

    const CaveRun& run() const { return run_; }
    RodaRavLayout layout() const { return {client_size(), run_.score(), best()}; }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;
    int best() const { return best_score_.best(); }
    std::optional<int> hot_button() const { return hot_button_; }
    std::string status() const;
    // The second button's, which pauses a run or lets it go on.
    std::string_view pause_label() const { return run_.phase() == CaveRun::Phase::PAUSED ? "Go on" : "Pause"; }

private:
    void letter_key(const std::string& letter);
    void press(BoardHit hit, Point pointer);
    void steer_towards(Point pointer);

    void new_run();
    void turn(Point direction);
    void resume();
    void pause();
    void toggle_pause();
    void step();

    Dice dice_{0};
    CaveRun run_{dice_};
    BestRecords best_score_{"roda-rav.best", BestRecords::Better::HIGHER};
    Ticks step_at_ = 0;
    std::optional<int> hot_button_;
    RepaintNotes notes_{*this, CaveRun::CELLS};
    KeysButton keys_;
};
