#pragma once

#include <string>

#include "apps/games/shell/repaint_notes.h"
#include "apps/games/skerrit_mice/skerrit_game.h"
#include "lib/platform/hw.h"

// What the player is shown beyond the game's state: the message and the effects that a turn leaves, and the bobbing of
// the items. They move only here, where the cells are noted for repainting, so all cells show the same moment.
class SkerritFeedback {
public:
    static constexpr int ANIM_TICKS = 10, FX_TICKS = 24, LAND_TICKS = 18;

    // A picture over one cell that runs through the stages 1 to 3.
    struct Effect {
        static constexpr int STAGES = 3;

        int length;
        std::optional<int> pos; // none once it has ended
        Ticks started_at = 0;
        int stage = 0;
    };

    explicit SkerritFeedback(RepaintNotes& notes) : notes_(&notes) {}

    int phase() const { return phase_; }
    const Effect& flash() const { return flash_; }
    Color flash_color() const { return flash_color_; }
    const Effect& landing() const { return landing_; }
    // Empty after a turn that had nothing to tell.
    std::string message() const;

    void read_events(const SkerritGame::Events& events, Ticks now);
    void update_animations(const SkerritBoard& board, Ticks now);

private:
    void start(Effect& effect, std::optional<int> pos, Ticks now);
    void update(Effect& effect, Ticks now);

    RepaintNotes* notes_;
    int phase_ = 0;
    Effect flash_{FX_TICKS};
    Color flash_color_ = Gfx::TRANSPARENT;
    Effect landing_{LAND_TICKS};
    std::optional<SkerritEvent> told_;
};
