/*
 * Draws the launcher's window and turns keys and mouse events into focus moves, game launches and
 * the opening or closing of the info panel. Except for C, keys and presses go one way while the
 * panel is open and another while it is closed. The handlers change the focus, hover, scroll
 * position and name of the last game launched, and the drawing, the layout boxes and the footer
 * text are worked out anew from these. Positions come from layout() in each case, so what is
 * drawn, hit and reported stays in step.
 */
#include "apps/games/shell/brisolet_games.h"

#include <fmt/core.h>

#include "apps/games/shell/brisolet_card.h"
#include "apps/games/shell/brisolet_catalog.h"
#include "lib/desktop/redraw.h"
#include "lib/platform/port.h"
#include "lib/system/velmar.h"
#include "lib/ui/ui.h"

namespace {

constexpr std::string_view SUBTITLE = "Seven deterministic games for Velmar";
constexpr int LAST_GAME = BrisoletCatalog::COUNT - 1;
constexpr IntroFade::Stage TITLE_STAGE{0, 25}, FOOTER_STAGE{20, 20};
constexpr int CARD_DELAY = 20, CARD_STAGGER = 4, CARD_FADE = 20;

constexpr IntroFade::Stage card_stage(int index) {
    return {CARD_DELAY + index * CARD_STAGGER, CARD_FADE};
}

} // namespace

// The intro is given the stage of the last card because that one ends latest: it starts at 20 + 6
// × 4 = 44 and lasts 20, so it ends at 64, against 25 for the title and 40 for the footer.
BrisoletGames::BrisoletGames() : intro_(card_stage(LAST_GAME)) {}

void BrisoletGames::tick() {
    if (intro_.tick(Port::ticks()))
        invalidate();
    else
        rest();
}

void BrisoletGames::key(const KeyEvent& event) {
    // C is tested before the panel, so it copies the links whether the panel is open or closed.
    if (event.key == Key::C)
        info_.copy_links();
    else if (info_.is_open())
        panel_key(event);
    else
        main_key(event);
}

void BrisoletGames::panel_key(const KeyEvent& event) {
    if (event.key == Key::ESC || event.key == Key::I)
        close_info();
    else
        info_.key(event);
}

void BrisoletGames::main_key(const KeyEvent& event) {
    if (const auto step = event.arrow())
        return move_focus(*step);
    switch (event.key) {
    case Key::ENTER:
    // Both keys follow the focus target: on the Info button they open the panel, otherwise they
    // launch the game at focus_.
    case Key::SPACE: return info_focused() ? open_info() : launch_game(focus_);
    case Key::HOME: return jump_to(0);
    case Key::END: return jump_to(LAST_GAME);
    case Key::TAB: return set_focus_target(info_focused() ? FocusTarget::GAMES : FocusTarget::INFO);
    case Key::ESC: return set_focus_target(FocusTarget::GAMES);
    case Key::I: return open_info();
    default:
        // The upper bound follows the catalog: with LAST_GAME at 6 the keys 1 to 7 count, and '3'
        // gives index 2. The focus moves first, so the launched game is also the one in focus.
        if (event.character >= '1' && event.character <= '1' + LAST_GAME) {
            jump_to(static_cast<int>(event.character - '1'));
            launch_game(focus_);
        }
    }
}

void BrisoletGames::mouse(const MouseEvent& event) {
    // info_button() allows for the open panel moving the button, so this tests the place where it
    // is drawn.
    const bool on_info_button = info_button().contains(event.position());
    if (event.is_move())
        set_shown(*this, info_button_.hot, on_info_button);
    // This runs before the panel is looked at, because a press on the button opens the panel and
    // the release then arrives with the panel already open.
    if (event.is_release() || event.is_leave())
        set_shown(*this, info_button_.down, false);

    // The button takes precedence over the panel, since in a compact window it can lie on the
    // panel's title. A press on it there closes the panel and never reaches info_.mouse().
    const bool toggles_panel = event.is_press() && on_info_button;
    if (info_.is_open()) {
        if (toggles_panel || !info_.mouse(event))
            close_info();
    } else if (toggles_panel) {
        info_button_.down = true;
        open_info();
    } else {
        games_mouse(event);
    }
}

void BrisoletGames::games_mouse(const MouseEvent& event) {
    // Empty when the pointer is on no game, so a move there clears the hover and a press there
    // does nothing.
    const auto game = layout().item_at(event.position());
    if (event.is_move()) {
        set_shown(*this, hover_, game);
    } else if (event.is_wheel()) {
        // The wheel leaves focus_ alone, so the focused game may scroll out of view until the next
        // jump_to() brings it back.
        set_shown(*this, scroll_, std::clamp(scroll_ + event.wheel, 0, layout().max_scroll()));
    } else if (event.is_press() && game) {
        set_focus_target(FocusTarget::GAMES);
        jump_to(*game);
        launch_game(*game);
    }
}

void BrisoletGames::move_focus(Point step) {
    set_focus_target(FocusTarget::GAMES);
    // A list has one column, so left counts as up and right as down: a step of (-1, 0) becomes (0,
    // -1).
    const Point in_list{0, step.x + step.y};
    // The cap matters where the last row of the grid is not full: a step down into an empty place
    // lands on the last game instead of past the end of the table.
    jump_to(std::min(layout().cards().stepped(focus_, layout().compact() ? in_list : step), LAST_GAME));
}

void BrisoletGames::set_focus_target(FocusTarget target) {
    set_shown(*this, focus_target_, target);
}

void BrisoletGames::jump_to(int index) {
    focus_ = index;
    // Scrolls no further than needed to show the index. With three rows shown and scroll_ at 0,
    // index 4 allows 2 to 4 and scrolls to 2, while index 1 allows -1 to 1 and leaves 0.
    scroll_ = std::clamp(scroll_, index - layout().shown_count() + 1, index);
    invalidate();
}

void BrisoletGames::launch_game(int index) {
    // The view stays valid because the catalog's names are string literals.
    last_opened_ = BrisoletCatalog::GAMES[index].name;
    Velmar::launch(std::string(last_opened_));
    // footer_text() puts the copied notice first, so without this it would go on hiding the
    // "Opened" line.
    info_.clear_copied();
    invalidate();
}

void BrisoletGames::open_info() {
    // Moves go to the panel while it is open, so a hover left set would keep a card lit behind it.
    hover_.reset();
    info_.open();
}

void BrisoletGames::close_info() {
    info_.close();
    // The button starts afresh, neither hot nor down, and the focus returns to the games, so Enter
    // after closing launches a game even if the panel was opened from the focused button.
    info_button_ = {};
    focus_target_ = FocusTarget::GAMES;
}

std::string BrisoletGames::footer_text() const {
    if (info_.copied())
        return std::string(BrisoletInfoPanel::COPIED);
    if (last_opened_.empty())
        return "Click a game, or use arrows and Enter  •  1–7 plays  •  I info";
    return fmt::format("Opened {}  •  Choose another game or close this window", last_opened_);
}

void BrisoletGames::draw(Canvas& canvas) {
    const Ticks now = Port::ticks();
    canvas.clear(Theme::WINDOW);
    draw_header(canvas, now);
    draw_info_button(canvas);
    draw_games(canvas, now);
    // The compact layout has no footer, so its text is neither drawn here nor reported by
    // layout_boxes().
    if (!layout().compact())
        draw_footer(canvas, now);
    if (info_.is_open()) {
        info_.draw(canvas);
        // Drawn a second time because the panel has just been painted over it.
        draw_info_button(canvas);
    }
}

// Reports what draw() shows, with the same fonts and offsets. The 8 and 36 of the title and
// subtitle are also written in draw_header(), so a change to one place needs the same change in
// the other.
std::vector<App::LayoutBox> BrisoletGames::layout_boxes() const {
    using enum LayoutBox::Kind;
    const BrisoletLayout parts = layout();
    std::vector<LayoutBox> boxes{{.kind = CONTROL,
                                  .name = "Info",
                                  .rect = info_button(),
                                  .text = "Info",
                                  .font = parts.compact() ? Gfx::SMALL : Gfx::UI}};
    // The open panel replaces the games in the report, leaving just the Info button and the
    // panel's own boxes.
    if (info_.is_open()) {
        std::ranges::copy(info_.layout_boxes(), std::back_inserter(boxes));
        return boxes;
    }
    const FontId title_font = parts.compact() ? Gfx::BOLD : Gfx::TITLE;
    boxes.push_back(
        {.kind = TEXT,
         .name = "title",
         .rect = Rect::at(parts.margin(), 8, Canvas::text_w(title(), title_font), Canvas::font_h(title_font)),
         .text = title(),
         .font = title_font});
    if (!parts.compact()) {
        boxes.push_back(
            {.kind = TEXT,
             .name = "subtitle",
             .rect = Rect::at(parts.margin(), 36, Canvas::text_w(SUBTITLE, Gfx::SMALL), Canvas::font_h(Gfx::SMALL)),
             .text = std::string(SUBTITLE),
             .font = Gfx::SMALL});
        boxes.push_back({.kind = TEXT,
                         .name = "footer",
                         .rect = footer_text_rect(),
                         .text = UI::ellipsis(footer_text(), footer_text_rect().width(), Gfx::SMALL),
                         .font = Gfx::SMALL});
    }
    for (int index = parts.first_shown(); index < parts.first_shown() + parts.shown_count(); ++index) {
        // The game's name serves both as the control's name, which functions() refers to, and as
        // the owner of the text boxes inside it.
        const std::string name(GAME_NAMES[index]);
        const BrisoletCard card{index, hover_ == index, focus_target_ == FocusTarget::GAMES && focus_ == index};
        boxes.push_back({CONTROL, name, parts.cards().rect(index)});
        std::ranges::copy(card.text_boxes(parts.cards().rect(index), parts.compact(), name), std::back_inserter(boxes));
    }
    boxes.push_back(UI::scrollbar_box("scroll bar", parts.content(), parts.first_shown(), parts.shown_count(),
                                      BrisoletCatalog::COUNT));
    return boxes;
}

Rect BrisoletGames::footer_text_rect() const {
    const BrisoletLayout parts = layout();
    // The text starts at the margin and ends 12 pixels short of the Info button, so a long footer
    // is shortened and doesn't run under it.
    return Rect::at(parts.margin(), height() - 23, parts.info_button().left() - parts.margin() - 12,
                    Canvas::font_h(Gfx::SMALL));
}

void BrisoletGames::draw_header(Canvas& canvas, Ticks now) {
    const BrisoletLayout parts = layout();
    canvas.text(parts.margin(), 8, title(), Theme::TEXT, parts.compact() ? Gfx::BOLD : Gfx::TITLE);
    if (!parts.compact()) {
        canvas.text(parts.margin(), 36, SUBTITLE, Theme::DIM, Gfx::SMALL);
        intro_.draw_gem(canvas, parts.gem(), now);
    }
    // The cover stops short of the right end of the header, leaving out 50 pixels in the compact
    // layout and otherwise the gem's width plus 10.
    const int spared = parts.compact() ? 50 : parts.gem().width() + 10;
    intro_.cover(canvas, Rect::at(0, 0, width() - spared, 54), TITLE_STAGE, now);
}

void BrisoletGames::draw_games(Canvas& canvas, Ticks now) {
    const BrisoletLayout parts = layout();
    const int first = parts.first_shown();
    // Compact rows are clipped to the content area, whereas cards may paint anywhere in the
    // window.
    const auto clip = canvas.clipped(parts.compact() ? parts.content() : client_rect());
    for (int index = first; index < first + parts.shown_count(); ++index) {
        const BrisoletCard card{index, hover_ == index, focus_target_ == FocusTarget::GAMES && focus_ == index};
        const Rect place = parts.cards().rect(index);
        if (parts.compact())
            card.draw_row(canvas, place);
        else
            card.draw_card(canvas, place);
        // The cover goes on after the card and reaches 4 pixels past its place on each side, so it
        // also hides the edge of a card that hover or focus has raised by 2 or 1 pixels.
        intro_.cover(canvas, place.inset(-4), card_stage(index), now);
    }
    UI::scrollbar(canvas, parts.content(), first, parts.shown_count(), BrisoletCatalog::COUNT);
}

void BrisoletGames::draw_footer(Canvas& canvas, Ticks now) {
    const Rect text = footer_text_rect();
    UI::text_fit(canvas, text.origin(), footer_text(), text.width(), info_.copied() ? Theme::GREEN : Theme::DIM,
                 Gfx::SMALL);
    intro_.cover(canvas, layout().footer(), FOOTER_STAGE, now);
}

void BrisoletGames::draw_info_button(Canvas& canvas) const {
    const Rect box = info_button();
    info_button_.draw(canvas, box, "Info", layout().compact());
    if (info_focused())
        UI::focus_ring(canvas, box);
}

// A game's card opens it, as Enter does on the card in focus. Any card shown will do: the arrows, Home and End bring
// every other card into view, as a narrow window shows only some.
std::vector<App::Function> BrisoletGames::functions() const {
    // The control names here must match those in layout_boxes(), which reports "Info" and the
    // games under the same names.
    std::vector<Function> functions{{"the info", {"Info"}, "i"}};
    if (info_.is_open())
        return functions;
    Function open{"open a game"};
    for (const std::string_view name : GAME_NAMES)
        open.controls.emplace_back(name);
    functions.push_back(std::move(open));
    return functions;
}
