/*
 * Runs a menu from its first fade to the player's choice. Keys move the focus; keys and clicks
 * call choose(), which stamps chosen_at_. From then on input is dropped, draw() lays a veil over
 * the picture, and tick() answers the mode once FADE_OUT_TICKS have passed. The title, the buttons
 * and the hint are painted whole and then covered by intro_ according to their stages.
 */
#include "apps/games/shell/start_screen.h"

#include <fmt/core.h>

#include "apps/games/shell/game_art.h"
#include "lib/base/utf8.h"
#include "lib/desktop/redraw.h"
#include "lib/platform/port.h"
#include "lib/ui/ui.h"

namespace {

struct Wording {
    std::string_view labels[2];
    std::string_view hint;
};

// By the number of modes, then full before compact.
constexpr Wording WORDINGS[][2] = {
    {{{"Start"}, "Press Enter, Space, or click Start"}, {{"Start"}, "Enter starts  •  1"}},
    {{{"1 Player (vs CPU)", "2 Player (2 human players)"}, "← → choose a mode  •  Enter or Space starts  •  1 / 2"},
     {{"1P", "2P"}, "← → choose  •  Enter starts  •  1 / 2"}},
};

constexpr IntroFade::Stage TITLE_STAGE{0, 25};
constexpr int BUTTON_DELAY = 20, BUTTON_STAGGER = 6, BUTTON_FADE = 20;

// The hint fades in as if it were one more button.
constexpr IntroFade::Stage button_stage(int index) {
    // With two modes the buttons start at 20 and 26 and the hint at 20 + 2 * 6 = 32, ending at 52.
    return {BUTTON_DELAY + index * BUTTON_STAGGER, BUTTON_FADE};
}

// Two buttons in a compact window give WORDINGS[1][1], "1P" and "2P". The constructor's clamp to 1
// or 2 modes keeps the first index inside the table.
const Wording& wording(const StartScreenLayout& layout) {
    return WORDINGS[layout.buttons.count() - 1][layout.compact];
}

// Cuts whole characters, not bytes, from the end until the text and its dots fit: "Start" is tried
// as "Start...", "Star...", "Sta..." and "St...", then falls back to "S" even if that is too wide.
// Without room the text comes back uncut.
std::string fit_text(std::string_view text, int room, FontId font) {
    if (room <= 0 || Canvas::text_w(text, font) <= room)
        return std::string(text);
    for (int cut = Utf8::length(text); cut > 1; --cut) {
        if (std::string shorter = std::string(Utf8::first(text, cut)) + "..."; Canvas::text_w(shorter, font) <= room)
            return shorter;
    }
    return std::string(Utf8::first(text, 1));
}

} // namespace

// focus_ is declared before intro_, so its clamped count is ready when intro_ takes the hint's
// stage, the last to start.
StartScreen::StartScreen(App& app, std::string subtitle, int mode_count)
    : app_(app),
      subtitle_(std::move(subtitle)),
      focus_(std::clamp(mode_count, 1, count_of(WORDINGS))),
      intro_(button_stage(focus_.count())) {}

// The time must come from Port::ticks(), the clock that choose() reads. chosen_at_ is never
// cleared, so once the fade is over each further call answers the mode again; the caller has to
// stop at the first answer.
std::optional<StartScreen::Mode> StartScreen::tick(Ticks now) {
    if (chosen_at_ || intro_.tick(now))
        app_.invalidate();
    else
        app_.rest(); // until the player comes to choose
    if (!chosen_at_ || now - *chosen_at_ < FADE_OUT_TICKS)
        return std::nullopt;
    return focus_.is_on(0) ? Mode::ONE : Mode::TWO;
}

void StartScreen::key(const KeyEvent& event) {
    if (chosen_at_)
        return;
    // One axis of an arrow is zero, so left and up sum to -1, right and down to 1.
    if (const auto arrow = event.arrow())
        move_focus(arrow->x + arrow->y);
    else if (event.key == Key::TAB)
        move_focus(1);
    else if (event.activates())
        choose(focus_.index());
    else if (const auto digit = event.digit(); digit >= 1 && digit <= focus_.count())
        choose(*digit - 1);
}

void StartScreen::mouse(const MouseEvent& event) {
    if (chosen_at_)
        return;
    const auto button = layout().buttons.index_at(event.position());
    if (event.is_move())
        set_shown(app_, hot_, button);
    else if (event.is_press() && button)
        choose(*button);
}

void StartScreen::clear_hover() {
    set_shown(app_, hot_, std::nullopt);
}

void StartScreen::move_focus(int step) {
    focus_.move(step);
    app_.invalidate();
}

// tick() reads the mode from the focus, so a click must move the focus too. The hover is dropped
// here because later mouse moves are ignored and would leave the button lit.
void StartScreen::choose(int index) {
    focus_.set(index);
    hot_.reset();
    chosen_at_ = Port::ticks();
    app_.invalidate();
}

void StartScreen::draw(Canvas& canvas) {
    const Ticks now = Port::ticks();
    const StartScreenLayout parts = layout();
    canvas.clear(Theme::WINDOW);
    canvas.fill(canvas.bounds().top_strip(2), Theme::BLUE);
    intro_.draw_gem(canvas, parts.gem, now);
    draw_title(canvas, parts, now);
    for (int index = 0; index < parts.buttons.count(); ++index)
        draw_button(canvas, parts, index, now);
    draw_hint(canvas, parts, now);
    if (chosen_at_)
        Fade::veil(canvas, canvas.bounds(), Fade::linear(now - *chosen_at_, FADE_OUT_TICKS));
}

std::vector<StartScreen::Line> StartScreen::title_lines(const StartScreenLayout& layout) const {
    const FontId title_font = layout.compact ? Gfx::BOLD : Gfx::TITLE;
    std::vector<Line> shown{{layout.title, fit_text(app_.title(), layout.title.width(), title_font), title_font}};
    if (!layout.subtitle.empty())
        shown.push_back({layout.subtitle, fit_text(subtitle_, layout.subtitle.width(), Gfx::SMALL), Gfx::SMALL});
    return shown;
}

std::optional<StartScreen::Line> StartScreen::hint_line(const StartScreenLayout& layout) const {
    if (layout.hint.empty())
        return std::nullopt;
    return Line{layout.hint, fit_text(wording(layout).hint, layout.hint.width(), Gfx::SMALL), Gfx::SMALL};
}

StartScreen::Line StartScreen::label(const StartScreenLayout& layout, int index) const {
    const Rect box = layout.buttons.rect(index);
    const FontId font = layout.compact ? Gfx::SMALL : Gfx::BOLD;
    // Leaves 8 pixels free on each side. The narrowest button, 20 wide, still gives a room of 4;
    // at 0 or less fit_text() would return the whole label.
    return {box, fit_text(wording(layout).labels[index], box.width() - 16, font), font};
}

std::vector<App::Function> StartScreen::functions() const {
    std::vector<App::Function> modes;
    for (int index = 0; index < focus_.count(); ++index)
        modes.push_back({std::string(WORDINGS[focus_.count() - 1][0].labels[index]),
                         {fmt::format("mode {}", index + 1)},
                         std::to_string(index + 1)});
    return modes;
}

void StartScreen::draw_title(Canvas& canvas, const StartScreenLayout& layout, Ticks now) {
    Color color = Theme::TEXT;
    for (const Line& line : title_lines(layout)) {
        GameArt::draw_centered_fit(canvas, line.box, line.text, color, line.font);
        color = Theme::DIM;
    }
    // A hidden subtitle has no height and lies at the title's bottom, so the cover then ends with
    // the title.
    intro_.cover(canvas, Rect::between(0, layout.title.top(), canvas.w(), layout.subtitle.bottom()), TITLE_STAGE, now);
}

void StartScreen::draw_button(Canvas& canvas, const StartScreenLayout& layout, int index, Ticks now) {
    const Rect box = layout.buttons.rect(index);
    const int radius = layout.compact ? 7 : 10;
    const bool hot = hot_ == index, focused = focus_.is_on(index);
    const Color unfocused_outline = hot ? Theme::TEXT : Theme::BORDER;

    GameArt::draw_plate(canvas, box, radius, hot ? Theme::FIELD : Theme::PANEL,
                        focused ? Theme::BLUE : unfocused_outline);
    if (focused)
        UI::focus_ring(canvas, box, radius);
    const Line shown = label(layout, index);
    canvas.text_center(box, shown.text, Theme::TEXT, shown.font);
    // Grown by 3 to take in what is painted just outside the plate. Compact buttons lie 6 apart,
    // so neighbouring covers meet without overlapping.
    intro_.cover(canvas, box.inset(-3), button_stage(index), now);
}

void StartScreen::draw_hint(Canvas& canvas, const StartScreenLayout& layout, Ticks now) {
    const auto line = hint_line(layout);
    if (!line)
        return;
    GameArt::draw_centered_fit(canvas, line->box, line->text, Theme::DIM, line->font);
    const Rect band = Rect::at(0, layout.hint.top() - 2, canvas.w(), layout.compact ? 14 : 18);
    intro_.cover(canvas, band, button_stage(layout.buttons.count()), now);
}
