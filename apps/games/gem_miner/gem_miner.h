#pragma once

#include "apps/games/gem_miner/gem_miner_layout.h"
#include "apps/games/shell/best_records.h"
#include "apps/games/shell/repaint_notes.h"

// The gem miner's window: it turns keys and clicks into digs and stakes, runs the clock and keeps the best times.
class GemMiner : public App {
public:
    GemMiner();

    std::string title() const override { return "Gem Miner"; }
    std::string icon_glyph() const override { return "◆"; }
    Color icon_color() const override { return 0xFF9333EA; }
    Size initial_size() const override { return GemMinerLayout::INITIAL_SIZE; }

    void opened() override;
    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void resized(Size) override { notes_.note_everything(); }

    const GemDig& current_dig() const { return dig_; }
    GemMinerLayout layout() const { return {client_size(), dig_}; }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;
    int cursor() const { return cursor_; }
    // From the file, read when the window opens and again at each win; 0 for none.
    int best_seconds(int size) const { return best_seconds_.best(size); }
    BoardHit hot() const { return hot_; }
    std::string status() const;

private:
    void letter_key(const std::string& letter);
    void hover(BoardHit hit, Point pointer);
    void press(BoardHit hit, MouseButton button);
    void move_cursor(int cell);

    void new_dig(int size);
    void dig();
    void stake();
    void note_changes();

    GemDig dig_{0};
    Dice dice_{0};
    BestRecords best_seconds_;
    int cursor_ = 0;
    BoardHit hot_;
    bool paused_ = false;
    Ticks last_tick_ = 0;
    KeysButton keys_;
    RepaintNotes notes_{*this, GemDig::LARGEST.columns* GemDig::LARGEST.rows};
};
