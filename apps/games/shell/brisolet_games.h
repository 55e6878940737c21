/*
 * Declares the launcher's window, which keeps the little state it has in a focus index, a focus
 * target, a hover, a scroll position and the info panel. The layout is computed from the client
 * size and scroll position on each request and not stored, so it can't go stale after either
 * changes.
 */
#pragma once

#include "apps/games/shell/brisolet_catalog.h"
#include "apps/games/shell/brisolet_info_panel.h"
#include "apps/games/shell/brisolet_layout.h"
#include "apps/games/shell/intro_fade.h"

// The launcher of the game collection. Each game opens in a window of its own.
class BrisoletGames : public App {
public:
    // The one list of the games that the launcher groups: the registry of apps keeps this very list.
    static constexpr std::array<std::string_view, BrisoletCatalog::COUNT> GAME_NAMES = BrisoletCatalog::names();

    BrisoletGames();

    std::string title() const override { return "Brisolet Games"; }
    std::string icon_glyph() const override { return "★"; }
    Color icon_color() const override { return 0xFF7C3AED; }
    Size initial_size() const override { return {640, 470}; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    // Takes the scroll position back from the layout of the new size, so that scroll_ agrees with
    // the first game shown there.
    void resized(Size) override { scroll_ = layout().first_shown(); }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

    BrisoletLayout layout() const { return BrisoletLayout(client_size(), scroll_); }
    const BrisoletInfoPanel& info() const { return info_; }
    int focus() const { return focus_; }
    // False while the panel is open, even if the target is still INFO, so the button then shows no
    // focus ring.
    bool info_focused() const { return focus_target_ == FocusTarget::INFO && !info_.is_open(); }
    std::string footer_text() const;

private:
    enum class FocusTarget { GAMES, INFO };

    void main_key(const KeyEvent& event);
    void panel_key(const KeyEvent& event);
    void games_mouse(const MouseEvent& event);
    void move_focus(Point step);
    void set_focus_target(FocusTarget target);
    void jump_to(int index);
    void launch_game(int index);
    void open_info();
    void close_info();

    void draw_header(Canvas& canvas, Ticks now);
    void draw_games(Canvas& canvas, Ticks now);
    void draw_footer(Canvas& canvas, Ticks now);
    void draw_info_button(Canvas& canvas) const;
    // The layout gives the usual place and the panel may move it; drawing and hit tests both go
    // through here.
    Rect info_button() const { return info_.info_button_over(layout().info_button()); }
    Rect footer_text_rect() const;

    int focus_ = 0;
    FocusTarget focus_target_ = FocusTarget::GAMES;
    // Empty when the pointer is on no game, and then it equals no index in the drawing loops.
    std::optional<int> hover_;
    int scroll_ = 0;
    // Empty until the first launch, which footer_text() takes as the sign to show the key hints.
    std::string_view last_opened_;
    BrisoletButton info_button_;
    BrisoletInfoPanel info_{*this};
    IntroFade intro_;
};
