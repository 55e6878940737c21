/*
 * Paints the slow-changing layer of the music window into one kept canvas and hands it out by
 * reference. picture() repaints only when its State differs from the last one, and the layout
 * inside that State decides which parts are painted. The text lines are worked out apart from the
 * painting, by info_lines() and footer_line(), which need no canvas. Song covers are kept
 * separately, so a repaint does not make them anew.
 */
#include "apps/music/music_backdrop.h"

#include "lib/base/text.h"
#include "lib/gfx/drop_shadow.h"
#include "lib/sound/sound_card.h"
#include "lib/synth/songs.h"
#include "lib/ui/ui.h"

namespace {

using State = MusicBackdrop::State;

constexpr int PANEL_RADIUS = 10, COVER_RADIUS = 14, ROW_RADIUS = 8, CHIP_GAP = 8;
constexpr Color CURRENT_ROW = 0xFF30323F, HOT_ROW = 0x12FFFFFF;

// Painted with square corners; draw_cover() rounds them while copying. The result depends on the
// song alone, which is why covers_ can keep it by song index.
Canvas paint_cover(const Song& song) {
    Canvas cover(MusicLayout::ART, MusicLayout::ART, Theme::WINDOW);
    cover.grad(cover.bounds(), song.colors[0], song.colors[1]);
    cover.circle({146, 36}, 70, 0x22FFFFFF);
    cover.circle({24, 166}, 54, 0x18FFFFFF);
    cover.circle(cover.bounds().center(), 46, 0x26000000);
    cover.text_center(cover.bounds(), "♫", Gfx::WHITE, Gfx::HUGE);
    return cover;
}

// Answers the x after it.
int draw_chip(Canvas& canvas, Point place, std::string_view label) {
    const Rect chip = Rect::at(place, {Canvas::text_w(label, Gfx::SMALL) + 20, 24});
    canvas.rrect(chip, chip.height() / 2, Theme::PANEL);
    canvas.text_center(chip, label, Theme::DIM, Gfx::SMALL);
    return chip.right();
}

void draw_chips(Canvas& canvas, Rect info, const Song& song) {
    const int y = info.top() + 96;
    int x = draw_chip(canvas, {info.left(), y}, Wave::name(song.parts.front().instrument.shape));
    x = draw_chip(canvas, {x + CHIP_GAP, y}, fmt::format("{} BPM", song.tempo));
    // The third chip is left out when 80 pixels or fewer remain, gap included. That is an
    // estimate, as a chip's real width is worked out only inside draw_chip().
    if (x + 80 < info.right())
        draw_chip(canvas, {x + CHIP_GAP, y}, Text::counted(count_of(song.parts), "voice"));
}

void draw_card_status(Canvas& canvas, Rect info, const SoundCard& card) {
    const Point place = info.origin().moved(0, 140);
    canvas.circle(place.moved(4, 8), 4, card.present() ? Theme::GREEN : Theme::YELLOW);
    UI::text_fit(canvas, place.moved(16, 0), card.description(), info.width() - 16,
                 card.present() ? Theme::DIM : Theme::YELLOW, Gfx::SMALL);
}

void draw_song_info(Canvas& canvas, Rect info, const State& state, const SoundCard& card) {
    for (const auto& [text, place, font, color, name] : MusicBackdrop::info_lines(state, info))
        canvas.text(place, text, color, font);
    // Only the area beside the cover is ART high; chips at 96 and a status at 140 have no room in
    // the three-line one.
    if (state.layout.cover()) {
        const Song& song = Songs::all()[state.song_index];
        draw_chips(canvas, info, song);
        draw_card_status(canvas, info, card);
    }
}

void draw_row(Canvas& canvas, int index, const State& state, int sample_rate) {
    const Song& song = Songs::all()[index];
    // Out of a slot of 250 by 52 the row takes 234 by 48, which leaves 4 pixels between neighbours
    // and 7 above and below the 34-pixel tile.
    const Rect row = state.layout.row(index).inset(8, 0, 8, 4);
    const bool current = index == state.song_index;
    // Being current wins over being hot, so the current row looks the same under the pointer.
    if (current) {
        canvas.rrect(row, ROW_RADIUS, CURRENT_ROW);
        canvas.rrect(row.left_strip(3).inset(0, 12), 1, state.accent);
    } else if (index == state.hot_row) {
        canvas.rrect(row, ROW_RADIUS, HOT_ROW);
    }

    const Rect tile = Rect::at(row.origin().moved(10, 7), {34, 34});
    canvas.rrect(tile, 7, song.colors[0]);
    canvas.text_center(tile, current && state.playing ? "♫" : "♪", Gfx::WHITE, Gfx::BOLD);

    const std::string length = playing_time(song.samples(sample_rate), sample_rate);
    const int text_x = tile.right() + 10, right = row.right() - 12;
    // Measured before the title is drawn, because the title has to stop 8 pixels short of it. The
    // composer, a line lower, may use the whole width.
    const int length_x = right - Canvas::text_w(length, Gfx::SMALL);
    UI::text_fit(canvas, {text_x, row.top() + 7}, song.title, length_x - 8 - text_x,
                 current ? Theme::TEXT : Gfx::mix(Theme::TEXT, Theme::DIM, 0.4));
    UI::text_fit(canvas, {text_x, row.top() + 26}, song.composer, right - text_x, Theme::DIM, Gfx::SMALL);
    canvas.text(length_x, row.top() + 9, length, Theme::FAINT, Gfx::SMALL);
}

void draw_playlist(Canvas& canvas, Rect panel, const State& state, int sample_rate) {
    const MusicLayout& layout = state.layout;
    const int songs = count_of(Songs::all());
    const std::string count = Text::counted(songs, "song");
    canvas.rrect(panel, PANEL_RADIUS, Theme::PANEL);
    canvas.text(panel.origin().moved(16, 14), "Playlist", Theme::TEXT, Gfx::BOLD);
    canvas.text(panel.right() - 16 - Canvas::text_w(count, Gfx::SMALL), panel.top() + 16, count, Theme::DIM,
                Gfx::SMALL);
    for (int index = layout.first_row(); index < layout.end_row(); ++index)
        draw_row(canvas, index, state, sample_rate);
    const Rect rows = layout.row(layout.first_row()).with_height(layout.playlist_rows() * MusicLayout::ROW_H);
    UI::scrollbar(canvas, rows, layout.first_row(), layout.playlist_rows(), songs);
}

} // namespace

std::vector<MusicBackdrop::InfoLine> MusicBackdrop::info_lines(const State& state, Rect info) {
    const Song& song = Songs::all()[state.song_index];
    const auto fitted = [&](std::string_view text, FontId font) { return UI::ellipsis(text, info.width(), font); };
    if (!state.layout.brief_info()) {
        std::vector<InfoLine> lines{
            {state.playing ? "NOW PLAYING" : "PAUSED", info.origin().moved(0, 10), Gfx::SMALL, Theme::DIM, "state"},
            {fitted(song.title, Gfx::TITLE), info.origin().moved(0, 30), Gfx::TITLE, Theme::TEXT, "title"},
            {fitted(song.composer, Gfx::UI), info.origin().moved(0, 62), Gfx::UI, Theme::DIM, "composer"}};
        // Beside the cover, under its chips and the card's status.
        const int settings_top = state.layout.cover() ? 160 : 88;
        if (!state.settings.empty())
            lines.push_back({fitted(state.settings, Gfx::SMALL), info.origin().moved(0, settings_top), Gfx::SMALL,
                             Theme::DIM, "settings"});
        return lines;
    }
    // The title, and under it where the band has room for both the order and the volume that the window leaves out, or
    // else the composer.
    const int title_h = Canvas::font_h(Gfx::BOLD), composer_h = Canvas::font_h(Gfx::SMALL);
    // With fonts 16 and 13 pixels high, say, both lines need 16 + 2 + 13 = 31. A band of 40 then
    // shows both, starting (40 - 31) / 2 = 4 pixels down, while a band of 24 shows the title
    // alone.
    const bool both = info.height() >= title_h + 2 + composer_h;
    const int top = info.top() + (info.height() - (both ? title_h + 2 + composer_h : title_h)) / 2;
    std::vector<InfoLine> lines{{fitted(song.title, Gfx::BOLD), {info.left(), top}, Gfx::BOLD, Theme::TEXT, "title"}};
    if (both)
        lines.push_back({fitted(state.settings.empty() ? song.composer : state.settings, Gfx::SMALL),
                         {info.left(), top + title_h + 2},
                         Gfx::SMALL,
                         Theme::DIM,
                         state.settings.empty() ? "composer" : "settings"});
    return lines;
}

std::optional<MusicBackdrop::InfoLine> MusicBackdrop::footer_line(const State& state) {
    const auto footer = state.layout.footer();
    if (!footer)
        return std::nullopt;
    // The title of a new song goes before the settings, and it is also the standing text where
    // there are none.
    const bool title = state.new_song || state.settings.empty();
    const std::string text =
        UI::ellipsis(title ? Songs::all()[state.song_index].title : state.settings, footer->width(), Gfx::SMALL);
    const Rect drawn = footer->centered({Canvas::text_w(text, Gfx::SMALL), Canvas::font_h(Gfx::SMALL)});
    return InfoLine{text, drawn.origin(), Gfx::SMALL, title ? Theme::TEXT : Theme::DIM, "footer"};
}

const Canvas& MusicBackdrop::picture(const State& state, const SoundCard& card) {
    // state_ is empty before the first call, so that one paints. The card is not compared: a
    // change in its description shows with the next change of state.
    if (state_ == state)
        return picture_;
    state_ = state;
    // The canvas is reused while the window keeps its size. Either way it starts out blank, or
    // parts that the new layout leaves out would stay visible.
    if (picture_.size() == state.layout.size())
        picture_.clear(Theme::WINDOW);
    else
        picture_ = Canvas(state.layout.size(), Theme::WINDOW);

    if (const auto cover = state.layout.cover())
        draw_cover(*cover, state.song_index);
    if (const auto info = state.layout.info())
        draw_song_info(picture_, *info, state, card);
    if (const auto footer = footer_line(state))
        picture_.text(footer->place, footer->text, footer->color, footer->font);
    // Only the empty panel belongs here; MusicPainter draws the moving bars over it.
    if (const auto visualizer = state.layout.visualizer())
        picture_.rrect(*visualizer, PANEL_RADIUS, Theme::PANEL);
    if (const auto playlist = state.layout.playlist())
        draw_playlist(picture_, *playlist, state, card.sample_rate());
    // This refers to the member, so a later call with another state changes what the caller sees
    // through it.
    return picture_;
}

void MusicBackdrop::draw_cover(Rect area, int song_index) {
    if (!covers_.contains(song_index))
        covers_[song_index] = paint_cover(Songs::all()[song_index]);
    // The shadow comes first because the cover lies over it, and both take the same radius so that
    // their corners match.
    DropShadow{.drop = 4, .size = 14, .alpha = 90}.draw(picture_, area, COVER_RADIUS);
    picture_.blit_round(covers_[song_index], area.origin(), COVER_RADIUS, RoundCorners::ALL);
}

std::string playing_time(int64_t samples, int sample_rate) {
    // Whole seconds, rounded down: 3,163,200 samples at 48,000 a second are 65.9 s, shown as 1:05.
    // Minutes run on past 59, and sample_rate must not be 0.
    const int64_t seconds = samples / sample_rate;
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}
