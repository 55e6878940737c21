/*
 * Binds one maze game and its about panel to a window that also hosts the start screen. The state
 * of play lives in the game object, while the window keeps what belongs to the pointer, the focus
 * and the open panel. Outside code can look at the game and the panel through const references but
 * cannot change them.
 */
#pragma once

#include <optional>

#include "apps/games/shell/start_screen_host.h"
#include "apps/games/theseus/theseus_about_panel.h"
#include "apps/games/theseus/theseus_game.h"
#include "apps/games/theseus/theseus_layout.h"

// The maze machine's window. Input goes to the topmost of three layers: the about panel, the start screen, the game.
class Theseus : public StartScreenHost {
public:
    // The base is built with its text before the game and panel members exist.
    Theseus() : StartScreenHost("Guide the mouse through the maze", 1) {}

    std::string title() const override { return "Theseus"; }
    std::string icon_glyph() const override { return "◆"; }
    Color icon_color() const override { return 0xFF0EA5E9; }
    Size initial_size() const override { return {520, 560}; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;

    const TheseusGame& game() const { return game_; }
    const TheseusAboutPanel& about() const { return about_; }
    // Built anew from the current client size on each call, so no stored geometry can go stale
    // after a resize.
    TheseusLayout layout() const { return TheseusLayout(client_size()); }

private:
    using EditMode = TheseusGame::EditMode;

    // The hook does nothing, because the game member is ready from construction; the maze and its
    // edits stay as they are here.
    void start_game(StartScreen::Mode) override {}
    std::vector<LayoutBox> game_boxes() const override;
    std::vector<Function> game_functions() const override;
    void draw_game(Canvas& canvas) override;
    void game_key(const KeyEvent& event) override;
    void game_mouse(const MouseEvent& event) override;
    void game_tick(Ticks now) override;

    void draw_about(Canvas& canvas);
    void open_about();
    void close_about();
    void about_mouse(const MouseEvent& event);
    void title_mouse(const MouseEvent& event);
    bool hover_about_button(Point pointer);

    void activate(TheseusButton button, int step = 1);
    void set_edit_mode(EditMode mode);
    void arrow_key(TheseusRules::Direction direction, bool shift);
    void place_marker(TheseusCell cell);
    TheseusHover hover_at(Point pointer) const;
    void press_at(Point pointer);
    void drag_at(Point pointer);

    TheseusGame game_;
    // The panel receives this window while it is still being constructed, when the members
    // declared below are not yet initialised.
    TheseusAboutPanel about_{*this};
    bool about_resume_ = false; // A run was going when the panel opened.
    bool focused_ = true;
    TheseusHover hover_;
    std::optional<TheseusWall> drag_wall_; // The wall that the present press toggled last.
};
