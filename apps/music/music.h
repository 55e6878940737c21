#pragma once

#include "apps/music/music_backdrop.h"
#include "apps/music/music_painter.h"
#include "lib/desktop/app.h"
#include "lib/desktop/keys_button.h"

// The music player's window: it turns keys and the pointer into the player's actions.
class Music : public App {
public:
    std::string title() const override { return "Music"; }
    std::string icon_glyph() const override { return "♫"; }
    Color icon_color() const override { return 0xFFFF5E7E; }
    Size initial_size() const override { return {790, 452}; }

    void draw(Canvas& canvas) override;
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    // A window of fewer rows still shows the song that plays.
    void resized(Size) override { show_current_row(); }
    void closed() override { player().pause(); }
    std::vector<LayoutBox> layout_boxes() const override;
    std::vector<Function> functions() const override;

    // Made on first use, because that makes the system look for its sound card.
    MusicPlayer& player();
    MusicLayout layout() const { return {client_size(), MusicPlayer::song_count(), playlist_first_}; }

private:
    using Control = MusicLayout::Control;

    MusicBackdrop::State backdrop_state(const MusicLayout& layout) const;

    void hover(Point point);
    void press(Point point);
    void drag(int x);
    void release(Point point);
    void click(Control control);
    void wheel(const MouseEvent& event);
    void turn_volume(int notches);
    void next_order();
    void scroll_playlist(int rows);
    void show_current_row();

    std::shared_ptr<MusicPlayer> player_;
    MusicPointer pointer_;
    MusicBackdrop backdrop_;
    KeysButton keys_;
    int playlist_first_ = 0;
    // Until when a low window's line below the buttons shows the title of the song that came.
    std::optional<Ticks> new_song_until_;
};
