/*
 * Works out the rectangles of the music window on request from three stored numbers: its size, the
 * count of songs and the first row shown. The areas depend on one another: main() gives the left
 * column, cover() shapes info(), and info() rules out footer(). Hit testing uses the same
 * rectangles as drawing, so moving an area moves its hit zone too.
 */
#include "apps/music/music_layout.h"

#include "apps/music/spectrum.h"
#include "lib/desktop/keys_button.h"
#include "lib/gfx/font.h"

namespace {

constexpr int COMPACT_W = 600, VOLUME_W = 100, ORDER_W = 104, PLAYLIST_TOP = MusicLayout::MARGIN + 50;
constexpr int BUTTON_SPACING = 64, BUTTON_REACH = 24, PLAY_REACH = 28;
// The composer's line is the last of the state, the title and the composer.
constexpr int COMPOSER_TOP = 62;
// No song is an hour long.
constexpr std::string_view WIDEST_TIME = "00:00";

std::optional<Rect> shown_if(bool fits, Rect area) {
    return fits ? std::optional(area) : std::nullopt;
}

} // namespace

// playlist_rows() reads size_, so size_ must stay declared before first_row_. At a height of 452
// six rows fit, (452 - 16 - 66 - 8) / 52, so with 9 songs a wanted first row of 7 becomes 3. The
// max keeps the upper bound from going below 0 when there are fewer songs than rows.
MusicLayout::MusicLayout(Size size, int songs, int first_row)
    : size_(size), songs_(songs), first_row_(std::clamp(first_row, 0, std::max(songs - playlist_rows(), 0))) {}

bool MusicLayout::compact() const {
    return size_.width < COMPACT_W;
}

Rect MusicLayout::main() const {
    return Rect::of(size_).inset(MARGIN, MARGIN, compact() ? MARGIN : 2 * MARGIN + PLAYLIST_W, MARGIN);
}

std::optional<Rect> MusicLayout::cover() const {
    return shown_if(size_.height >= 330 && main().width() >= 330, Rect::at(MARGIN, MARGIN, ART, ART));
}

std::optional<Rect> MusicLayout::info() const {
    if (brief_info()) {
        const Rect band = Rect::between(MARGIN, MARGIN, main().right(), progress_y() - 4);
        return shown_if(band.height() >= BRIEF_INFO_H, band);
    }
    // Beside the cover it holds the chips and the card's status too; alone, its three lines.
    return main()
        .inset(cover() ? ART + 24 : 0, 0, 0, 0)
        .with_height(cover() ? ART : COMPOSER_TOP + Gfx::line_height(Gfx::UI));
}

std::optional<Rect> MusicLayout::footer() const {
    // The band runs from height - 20 to height - 2, 18 pixels in a window of any height, so its
    // room depends on the small font alone.
    const Rect band = Rect::between(MARGIN, controls_y() + PLAY_RADIUS + 2, main().right(), size_.height - 2);
    return shown_if(!info() && band.height() >= Gfx::line_height(Gfx::SMALL), band);
}

std::optional<Rect> MusicLayout::visualizer() const {
    // This comes to height - 340, so the spectrum needs a window at least 388 high.
    const Rect area = Rect::between(MARGIN, 2 * MARGIN + ART, main().right(), progress_y() - MARGIN);
    return shown_if(cover() && area.height() >= 48 && bar_w() >= 2, area);
}

int MusicLayout::bar_w() const {
    // In a very narrow column this is negative, which visualizer() rejects along with widths below
    // 2.
    return floor_div(main().width() - 2 * MARGIN - BAR_GAP * (Spectrum::BARS - 1), Spectrum::BARS);
}

Point MusicLayout::button_center(Control button) const {
    // Relies on PREVIOUS, PLAY and NEXT being neighbours in the enum, in this order: they land at
    // -64, 0 and 64 from the column's middle.
    return {main().center().x + (ordinal(button) - ordinal(Control::PLAY)) * BUTTON_SPACING, controls_y()};
}

// Narrower, the note before the bar would stand on the next-song button.
std::optional<Rect> MusicLayout::volume() const {
    return shown_if(main().width() >= 440, Rect::at(main().right() - VOLUME_W - 10, controls_y() - 3, VOLUME_W, 6));
}

std::optional<Rect> MusicLayout::order() const {
    return shown_if(main().width() >= 440, Rect::at(MARGIN, controls_y() - 14, ORDER_W, 28));
}

std::optional<Rect> MusicLayout::keys() const {
    if (volume() && order())
        return std::nullopt;
    const Rect row = times_row();
    return row.centered({KeysButton::width(), row.height()});
}

Rect MusicLayout::times_row() const {
    return Rect::between(MARGIN, progress_y(), main().right(), progress_track().top() - 2);
}

Rect MusicLayout::elapsed_time() const {
    return times_row().with_width(Gfx::text_width(WIDEST_TIME, Gfx::SMALL));
}

Rect MusicLayout::total_time() const {
    return times_row().right_strip(Gfx::text_width(WIDEST_TIME, Gfx::SMALL));
}

std::optional<Rect> MusicLayout::playlist() const {
    return shown_if(!compact(), Rect::at(playlist_x(), MARGIN, PLAYLIST_W, size_.height - 2 * MARGIN));
}

int MusicLayout::playlist_rows() const {
    return std::max((size_.height - MARGIN - PLAYLIST_TOP - 8) / ROW_H, 1);
}

Rect MusicLayout::row(int index) const {
    return Rect::at(playlist_x(), PLAYLIST_TOP + (index - first_row_) * ROW_H, PLAYLIST_W, ROW_H);
}

// Every control can be hit a little beyond what is drawn of it.
std::optional<MusicLayout::Control> MusicLayout::control_at(Point point) const {
    // The progress bar's hit zone starts 12 pixels above its track, within the row where this
    // button stands, so the button has to be ruled out first.
    if (keys() && keys()->contains(point))
        return std::nullopt;
    if (progress_track().inset(0, -12, 0, -6).contains(point))
        return Control::PROGRESS;
    if (volume() && volume()->inset(-6, -10, -6, -11).contains(point))
        return Control::VOLUME;
    if (order() && order()->contains(point))
        return Control::ORDER;
    for (const Control button : {Control::PREVIOUS, Control::PLAY, Control::NEXT}) {
        const Point offset = point - button_center(button);
        // The centres are 64 apart and the reaches add up to 28 + 24 = 52, so no point belongs to
        // two buttons.
        if (std::abs(offset.x) < (button == Control::PLAY ? PLAY_REACH : BUTTON_REACH) &&
            std::abs(offset.y) < BUTTON_REACH)
            return button;
    }
    return std::nullopt;
}

std::optional<int> MusicLayout::row_at(Point point) const {
    // row() gives places even in a compact window, which shows no playlist, hence the extra test.
    for (int index = first_row_; index < end_row() && !compact(); ++index)
        if (row(index).contains(point))
            return index;
    return std::nullopt;
}
