#pragma once

#include <map>

#include "apps/music/music_layout.h"
#include "lib/gfx/canvas.h"

class SoundCard;

// The parts of the music window that rarely change: cover, song information and playlist. They are painted once and
// kept, because the rest is drawn over them a dozen times a second.
class MusicBackdrop {
public:
    // All that the picture depends on, besides the card.
    struct State {
        MusicLayout layout;
        int song_index;
        bool playing;
        std::optional<int> hot_row;
        Color accent;
        // The order and the volume, for a window that leaves out their controls; empty in one that shows them.
        std::string settings = {};
        // For a moment after the song changes, the line below the buttons of a low window shows its title.
        bool new_song = false;

        bool operator==(const State&) const = default;
    };

    const Canvas& picture(const State& state, const SoundCard& card);

    // A line of the song's information as it is drawn: the state, the title and the composer, or in a low window the
    // title and, where there is room, the composer.
    struct InfoLine {
        std::string text;
        Point place;
        FontId font;
        Color color;
        std::string_view name; // of its layout box: "title", "settings"...
    };
    static std::vector<InfoLine> info_lines(const State& state, Rect info);
    // The line below the buttons of a window too low for the information: the order and the volume where their
    // controls are left out, for the keys that change them, else or for a moment after the song changes its title.
    static std::optional<InfoLine> footer_line(const State& state);

private:
    void draw_cover(Rect area, int song_index);

    std::optional<State> state_;
    Canvas picture_;
    std::map<int, Canvas> covers_;
};

// So many samples as minutes and seconds: "1:15".
std::string playing_time(int64_t samples, int sample_rate);
