/*
 * Draws one frame of the moving parts onto a canvas, reading the layout, the player and the
 * pointer without changing them. draw() skips the parts for which the layout has no area. Progress
 * and volume share draw_track(), whose result is the place for the knob; the three buttons share
 * draw_round_button(), which has to run before the mark is drawn on top.
 */
#include "apps/music/music_painter.h"

#include "apps/music/music_backdrop.h"
#include "lib/gfx/theme.h"

namespace {

constexpr int BAR_RADIUS = 3, SHORTEST_BAR = 4, KNOB_RADIUS = 7, RESTING_KNOB_RADIUS = 5;

} // namespace

void MusicPainter::draw() {
    if (const auto area = layout_.visualizer())
        draw_spectrum(area->inset(0, 14));
    draw_progress();
    draw_skip_button(Control::PREVIOUS, -1);
    draw_play_button();
    draw_skip_button(Control::NEXT, 1);
    if (const auto track = layout_.volume())
        draw_volume(*track);
    if (const auto chip = layout_.order())
        draw_order(*chip);
}

void MusicPainter::draw_spectrum(Rect area) {
    const int pitch = layout_.bar_w() + MusicLayout::BAR_GAP;
    // No gap follows the last bar, hence one BAR_GAP less. Centring shares out the pixels that
    // bar_w() rounded away.
    const Rect bars = area.centered({pitch * Spectrum::BARS - MusicLayout::BAR_GAP, area.height()});
    const auto [low, high] = player_.song().colors;
    for (int band = 0; band < Spectrum::BARS; ++band) {
        // In 84 pixels, half of FULL_LEVEL gives a bar of 42; a silent band still gets a stub of
        // SHORTEST_BAR.
        const int height = bars.height() * player_.spectrum().levels()[band] / Spectrum::FULL_LEVEL;
        const Rect column = bars.left_strip(layout_.bar_w()).moved(band * pitch, 0);
        canvas_.rrect(column.bottom_strip(std::max(height, SHORTEST_BAR)), BAR_RADIUS,
                      Gfx::mix(low, high, static_cast<double>(band) / (Spectrum::BARS - 1)));
    }
}

Point MusicPainter::draw_track(Rect track, int filled, Color color) {
    canvas_.rrect(track, BAR_RADIUS, Theme::BORDER);
    canvas_.rrect(track.with_width(filled), BAR_RADIUS, color);
    return {track.left() + filled, track.center().y};
}

void MusicPainter::draw_progress() {
    const Rect track = layout_.progress_track();
    // While the bar is held, the time and the knob follow the held place instead of the song.
    const int64_t elapsed = pointer_.scrub ? pointer_.scrubbed_sample(player_.length()) : player_.elapsed_samples();
    const int rate = player_.card().sample_rate(), y = layout_.progress_y();
    const std::string total = playing_time(player_.length(), rate);
    canvas_.text(track.left(), y, playing_time(elapsed, rate), Theme::DIM, Gfx::SMALL);
    canvas_.text(track.right() - Canvas::text_w(total, Gfx::SMALL), y, total, Theme::DIM, Gfx::SMALL);
    // elapsed makes the product 64 bits wide: 492 pixels times 8,820,000 samples, 200 s at 44,100,
    // would overflow 32. The length must not be 0.
    const Point knob = draw_track(track, track.width() * elapsed / player_.length(), Theme::accent());
    if (active(Control::PROGRESS))
        canvas_.circle(knob, KNOB_RADIUS, Theme::TEXT);
}

void MusicPainter::draw_round_button(Control button, int radius, Color base) {
    Color color = base;
    // A pressed button is dark only while the pointer is on it; once the pointer leaves, it has
    // its base colour again.
    if (pointer_.hot == button)
        color = pointer_.pressed == button ? Gfx::mix(base, Gfx::BLACK, 0.2) : Gfx::mix(base, Gfx::WHITE, 0.14);
    canvas_.circle(layout_.button_center(button), radius, color);
}

void MusicPainter::draw_play_button() {
    draw_round_button(Control::PLAY, MusicLayout::PLAY_RADIUS, Theme::accent());
    const Point center = layout_.button_center(Control::PLAY);
    const Color mark = Theme::on_accent(Theme::TEXT);
    if (!player_.playing())
        return canvas_.tri(center.moved(-6, -10), center.moved(-6, 10), center.moved(11, 0), mark);
    // The bars span -8 to -3 and 3 to 8, evenly about the centre.
    for (const int offset : {-8, 3})
        canvas_.rrect(Rect::at(center.moved(offset, -9), {5, 18}), 2, mark);
}

void MusicPainter::draw_skip_button(Control button, int direction) {
    draw_round_button(button, MusicLayout::SKIP_RADIUS, Theme::PANEL);
    const Point center = layout_.button_center(button);
    const Point tip = center.moved(6 * direction, 0), back = center.moved(-6 * direction, 0);
    canvas_.tri(back.moved(0, -7), back.moved(0, 7), tip, Theme::TEXT);
    // The bar stands just beyond the tip: from 6 to 8 for the next song, from -8 to -6 for the
    // previous one.
    canvas_.fill(Rect::at(tip.moved(direction > 0 ? 0 : -2, -7), {2, 14}), Theme::TEXT);
}

void MusicPainter::draw_volume(Rect track) {
    canvas_.text(track.origin().moved(-22, -8), "♪", Theme::DIM);
    const Point knob = draw_track(track, track.width() * player_.volume() / 100, Theme::DIM);
    canvas_.circle(knob, active(Control::VOLUME) ? KNOB_RADIUS : RESTING_KNOB_RADIUS, Theme::TEXT);
}

void MusicPainter::draw_order(Rect chip) {
    const bool usual = player_.order() == MusicPlayer::Order::REPEAT_ALL;
    canvas_.rrect(chip, chip.height() / 2,
                  pointer_.hot == Control::ORDER ? Gfx::mix(Theme::PANEL, Gfx::WHITE, 0.1) : Theme::PANEL);
    canvas_.text_center(chip, player_.order_label(), usual ? Theme::DIM : Theme::TEXT, Gfx::SMALL);
}
