/*
 * Draws the Settings window in two passes over one layout. draw_controls paints the whole window
 * from the state of the controls, and draw_readouts then repaints just the bands of the progress
 * and the time line. The first pass clears the whole canvas, those bands included, so the readouts
 * must be drawn again after it. Wording and cutting of the placed texts happen in the static
 * functions, which need no canvas, and draw_texts puts their results on the canvas as they are.
 */
#include "apps/settings/settings_painter.h"

#include <fmt/core.h>

#include "lib/platform/clock.h"
#include "lib/ui/ui.h"

using enum SettingsControl::Kind;

namespace {

using Row = SettingsLayout::ClockRow;

constexpr int MARGIN = SettingsLayout::MARGIN;
// How far a line of text stands below the top of a control.
constexpr int TEXT_DROP = 7;
constexpr int BAR_H = 4;
constexpr Color HOT_FRAME = 0x50FFFFFF, HOT_RING = 0x40FFFFFF;

constexpr std::string_view KEYS_HINT = "Keys: 1–5 wallpaper, A accent, T format, S seconds, – + zone";

constexpr std::pair<Row, std::string_view> ROW_LABELS[] = {
    {Row::FORMAT, "Time format"},
    {Row::SECONDS, "Show seconds"},
    {Row::ZONE, "Time zone"},
};

} // namespace

// The accent index is used unchecked, so it must lie within Preferences::ACCENTS.
std::vector<SettingsPainter::Text> SettingsPainter::section_texts(const SettingsLayout& layout, int accent_index) {
    const int width = layout.footer().width();
    std::vector<Text> texts;
    const auto add = [&](std::string name, Point corner, std::string_view text, int room, Color color, FontId font) {
        texts.push_back({std::move(name), corner, UI::ellipsis(text, room, font), color, font});
    };
    // The first two tops come from the grids, and heading_top puts their headings 30 pixels above
    // them. clock_top is already the top of its own heading, so it is taken as it is.
    for (const auto& [name, top] : {std::pair{"Wallpaper", layout.heading_top(layout.thumbnails().origin.y)},
                                    {"Accent color", layout.heading_top(layout.swatches().origin.y)},
                                    {"Clock", layout.clock_top()}})
        add(name, {MARGIN, top}, name, width - 2 * MARGIN, Theme::TEXT, Gfx::BOLD);
    const Rect accent = layout.accent_name();
    add("accent name", accent.origin(), Preferences::ACCENTS[accent_index].name, accent.width(), Theme::DIM, Gfx::UI);
    for (const auto& [row, label] : ROW_LABELS) {
        const Rect box = layout.row_label(row);
        add(std::string(label), box.origin(), label, box.width(), Theme::DIM, Gfx::UI);
    }
    return texts;
}

std::vector<SettingsPainter::Text> SettingsPainter::footer_texts(const SettingsLayout& layout) {
    // Cut short of the button, or left out where there is hardly room for them.
    const Rect text = layout.footer_text();
    if (text.empty())
        return {};
    // Both lines share the left edge and the room of the text area and differ only in how far they
    // stand below its top.
    const auto line = [&](std::string name, int drop, std::string_view shown, Color color) {
        return Text{std::move(name), text.origin().moved(0, drop), UI::ellipsis(shown, text.width(), Gfx::SMALL), color,
                    Gfx::SMALL};
    };
    return {line("file", 2, fmt::format("Kept in the file “{}”.", Preferences::FILE), Theme::DIM),
            line("hint", 20, KEYS_HINT, Theme::FAINT)};
}

// The progress text is there only while percent_painted has a value. The time line comes in every
// case, so it is the only text when nothing is being painted.
std::vector<SettingsPainter::Text>
SettingsPainter::readout_texts(const SettingsLayout& layout, std::string_view wallpaper, const Readouts& readouts) {
    std::vector<Text> texts;
    if (readouts.percent_painted) {
        const Rect strip = layout.progress();
        texts.push_back({"progress", strip.origin(),
                         UI::ellipsis(fmt::format("Painting {}… {}%", wallpaper, *readouts.percent_painted),
                                      strip.width(), Gfx::SMALL),
                         Theme::DIM, Gfx::SMALL});
    }
    const Rect line = layout.time_line();
    // The drop puts the time line level with the text of controls that start at the same top. Its
    // room ends a margin before the band does.
    texts.push_back({"time line", line.origin().moved(0, TEXT_DROP),
                     UI::ellipsis(readouts.time_line, line.width() - MARGIN), Theme::DIM});
    return texts;
}

void SettingsPainter::draw_texts(const std::vector<Text>& texts) const {
    for (const Text& text : texts)
        text.draw(canvas_);
}

// The order matters: the clear wipes everything, the sections are drawn under a clip, and the
// scrollbar and footer come last, outside it.
void SettingsPainter::draw_controls(std::span<const Canvas> thumbnails) const {
    canvas_.clear(Theme::WINDOW);
    {
        // The clip lasts until the end of this block. It keeps scrolled sections from being drawn
        // over the footer's place.
        const auto clip = canvas_.clipped(layout_.sections());
        draw_wallpapers(thumbnails);
        draw_accents();
        draw_clock();
        draw_texts(section_texts(layout_, controls_.accent_index));
    }
    const Rect sections = layout_.sections();
    UI::scrollbar(canvas_, sections, layout_.scroll(), sections.height(), layout_.content_height());
    draw_footer();
}

// The clip keeps scrolled bands off the footer. It also leaves out the rightmost ten pixels,
// because the scrollbar belongs to draw_controls and is not drawn again here.
void SettingsPainter::draw_readouts(const Readouts& readouts) const {
    const auto clip = canvas_.clipped(layout_.sections().inset(0, 0, 10, 0));
    // Filled even when there is no progress to show, which is what removes the last text and bar
    // once the painting is over.
    canvas_.fill(layout_.progress(), Theme::WINDOW);
    if (readouts.percent_painted)
        draw_progress(*readouts.percent_painted);
    canvas_.fill(layout_.time_line(), Theme::WINDOW);
    draw_texts(readout_texts(layout_, controls_.wallpaper, readouts));
}

void SettingsPainter::draw_wallpapers(std::span<const Canvas> thumbnails) const {
    for (int index = 0; index < count_of(Wallpapers::NAMES); ++index) {
        const Rect box = layout_.thumbnail(index);
        const std::string_view name = Wallpapers::NAMES[index];
        const bool chosen = name == controls_.wallpaper;
        // The frame is a full rounded box three pixels larger on each side, 110 by 64 around a
        // thumbnail of 104 by 58. The picture drawn next covers its middle, so only the rim stays
        // visible. The chosen wallpaper keeps the accent color even when it is hot.
        if (chosen || controls_.hot == SettingsControl{WALLPAPER, index})
            canvas_.rrect(box.inset(-3), 8, chosen ? controls_.accent : HOT_FRAME);
        // Thumbnails follow the order of Wallpapers::NAMES and may be fewer than the names. Those
        // not there yet get a panel with an ellipsis.
        if (index < count_of(thumbnails)) {
            canvas_.draw(thumbnails[index], box.origin());
        } else {
            canvas_.fill(box, Theme::PANEL);
            canvas_.text_center(box, UI::ELLIPSIS, Theme::FAINT, Gfx::TITLE);
        }
        canvas_.text_center(layout_.thumbnail_name(index), name, chosen ? Theme::TEXT : Theme::DIM, Gfx::SMALL);
    }
}

// Each swatch is built from filled circles, the largest first: a ring of radius 19, the window's
// color at 17 and the accent at 15. That leaves a ring two pixels wide with a gap of two pixels
// inside it. A swatch both hot and chosen shows the chosen ring, which is drawn later.
void SettingsPainter::draw_accents() const {
    const CellGrid grid = layout_.swatches();
    constexpr int RADIUS = SettingsLayout::SWATCH.width / 2;
    for (int index = 0; index < count_of(Preferences::ACCENTS); ++index) {
        const Point center = grid.rect(index).center();
        if (controls_.hot == SettingsControl{ACCENT, index})
            canvas_.circle(center, RADIUS + 4, HOT_RING);
        if (index == controls_.accent_index)
            canvas_.circle(center, RADIUS + 4, Theme::TEXT);
        canvas_.circle(center, RADIUS + 2, Theme::WINDOW);
        canvas_.circle(center, RADIUS, Preferences::ACCENTS[index].color);
    }
}

void SettingsPainter::draw_clock() const {
    canvas_.fill(layout_.separator(), Theme::BORDER);
    // Both segments read the same flag, so exactly one of them looks chosen.
    draw_segment({FORMAT_24}, "24-hour", !controls_.twelve_hour);
    draw_segment({FORMAT_12}, "12-hour", controls_.twelve_hour);
    draw_switch({SECONDS}, controls_.show_seconds);
    draw_button({ZONE_EARLIER}, "–");
    draw_button({ZONE_LATER}, "+");
    canvas_.text_center(layout_.zone_name(), Clock::zone_name(), Theme::TEXT, Gfx::BOLD);
}

void SettingsPainter::draw_segment(SettingsControl control, std::string_view label, bool chosen) const {
    const Rect box = layout_.rect(control);
    canvas_.rrect(box.inset(1, 0), UI::CONTROL_RADIUS, lit_if_hot(control, chosen ? controls_.accent : Theme::PANEL));
    canvas_.text_center(box, label, chosen ? Theme::on_accent() : Theme::DIM);
}

// The knob sits in a square as high as the track, at the right end when on and at the left when
// off. For a track 30 high the ends have radius 15 and the knob 12, which leaves a rim of three
// pixels.
void SettingsPainter::draw_switch(SettingsControl control, bool enabled) const {
    const Rect track = layout_.rect(control);
    const int side = track.height();
    canvas_.rrect(track, side / 2, lit_if_hot(control, enabled ? controls_.accent : Theme::BORDER));
    const Rect knob = enabled ? track.right_strip(side) : track.left_strip(side);
    canvas_.circle(knob.center(), side / 2 - 3, Gfx::WHITE);
}

void SettingsPainter::draw_button(SettingsControl control, std::string_view label) const {
    canvas_.button(layout_.rect(control), label, {.hot = controls_.hot == control});
}

void SettingsPainter::draw_footer() const {
    const Rect footer = layout_.footer();
    canvas_.fill(footer, Theme::PANEL);
    canvas_.fill(footer.top_strip(1), Theme::BORDER);
    draw_texts(footer_texts(layout_));
    draw_button({ABOUT}, "About Velmar");
}

// The strip holds the text at its top and this bar 18 pixels lower. A track 460 wide at 37% is
// filled for 460 * 37 / 100 = 170 pixels. The fill is never narrower than the bar is high, so its
// rounded ends have room even at 0%.
void SettingsPainter::draw_progress(int percent) const {
    const Rect track = layout_.progress().moved(0, 18).top_strip(BAR_H);
    canvas_.rrect(track, BAR_H / 2, Theme::BORDER);
    canvas_.rrect(track.left_strip(std::max(track.width() * percent / 100, BAR_H)), BAR_H / 2, controls_.accent);
}

// Controls compare by kind and index, so one hot swatch does not light its neighbors. With nothing
// hot the optional is empty and equals no control.
Color SettingsPainter::lit_if_hot(SettingsControl control, Color color) const {
    return controls_.hot == control ? Gfx::mix(color, Gfx::WHITE, 0.1) : color;
}
