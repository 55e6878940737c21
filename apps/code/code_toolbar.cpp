#include "apps/code/code_toolbar.h"

#include <array>

#include "lib/desktop/keys_button.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "lib/ui/ui.h"

namespace {

using Button = CodeToolbar::Button;

constexpr int MARGIN = 16, NARROW_MARGIN = 8, BUTTON_Y = 11, BUTTON_H = 30, BUTTON_GAP = 8, BUTTON_RADIUS = 8;
constexpr int LIST_TOP = 47, LIST_W = 220;
constexpr int MIN_NAME_W = 40, DOT_ROOM = 20, HINT_GAP = 40;
constexpr Color BUTTON_FACE = 0xFF30333F;
constexpr std::string_view HINT = "F5 run   F8 share   Ctrl+S save   Ctrl+F find   Ctrl+G line";

struct Face {
    Button button;
    std::string_view label;
    int width;
};

constexpr Face FACES[] = {
    {Button::RUN, "▶  Run", 84}, {Button::SAVE, "Save", 64},   {Button::OPEN, "Open  ▼", 84},
    {Button::NEW, "New", 60},    {Button::SHARE, "Share", 68},
};

std::optional<Button> button_at(Point pointer, int width) {
    for (const Face& face : FACES)
        if (const auto box = CodeToolbar::shown_rect(face.button, width); box && box->contains(pointer))
            return face.button;
    return std::nullopt;
}

// The name, and the unsaved-changes dot 12 px after it, left of what the toolbar keeps at its right end.
std::optional<CodeText> file_name(const CodeToolbar::Shown& shown, int width, int kept_right = 0) {
    const int left = CodeToolbar::button_rect(Button::SHARE).right() + BUTTON_GAP + MARGIN;
    const int room = width - left - MARGIN - DOT_ROOM - kept_right;
    if (room < MIN_NAME_W)
        return std::nullopt;
    std::string name = UI::ellipsis(shown.file_name, room, Gfx::BOLD);
    const Rect box = Rect::at(left, 17, Canvas::text_w(name, Gfx::BOLD), Canvas::font_h(Gfx::BOLD));
    return CodeText{"file name", box, std::move(name), Gfx::BOLD, Theme::TEXT};
}

} // namespace

std::string_view CodeToolbar::label(Button button) {
    return FACES[ordinal(button)].label;
}

// The name is never cut for the hint.
bool CodeToolbar::hint_shown(const Shown& shown, int width) {
    const auto name = file_name(shown, width);
    return name && width - MARGIN - Canvas::text_w(HINT, Gfx::SMALL) > name->box.right() + HINT_GAP;
}

std::vector<CodeText> CodeToolbar::texts(const Shown& shown, int width) {
    if (!hint_shown(shown, width)) {
        const auto keys = keys_rect(shown, width);
        const auto name = file_name(shown, width, keys ? keys->width() + BUTTON_GAP : 0);
        return name ? std::vector{*name} : std::vector<CodeText>{};
    }
    const int hint_w = Canvas::text_w(HINT, Gfx::SMALL);
    return {*file_name(shown, width),
            {"key hint", Rect::at(width - MARGIN - hint_w, 18, hint_w, Canvas::font_h(Gfx::SMALL)), std::string(HINT),
             Gfx::SMALL, Theme::FAINT}};
}

Rect CodeToolbar::button_rect(Button button) {
    int left = MARGIN;
    for (const Face& face : std::span(FACES).first(ordinal(button)))
        left += face.width + BUTTON_GAP;
    return Rect::at(left, BUTTON_Y, FACES[ordinal(button)].width, BUTTON_H);
}

// With room for the button of keys after them, which lists what the key hint would write.
bool CodeToolbar::whole(int width) {
    return button_rect(Button::SHARE).right() + BUTTON_GAP + KeysButton::width() + MARGIN <= width;
}

std::optional<Rect> CodeToolbar::keys_rect(const Shown& shown, int width) {
    if (!whole(width))
        return Rect::at(width - NARROW_MARGIN - KeysButton::width(), BUTTON_Y, KeysButton::width(), BUTTON_H);
    if (hint_shown(shown, width))
        return std::nullopt;
    return Rect::at(width - MARGIN - KeysButton::width(), BUTTON_Y, KeysButton::width(), BUTTON_H);
}

// Open has no key, so it is the last button to give way; the others are left out from the right of the toolbar's
// order, Run last, so that what a narrower toolbar leaves out is always what a wider one left out and more. Those kept
// close up in their usual order, nearer the edges than in a whole toolbar, and the button of keys at the right end
// tells the keys of those left out.
std::optional<Rect> CodeToolbar::shown_rect(Button button, int width) {
    if (whole(width))
        return button_rect(button);
    constexpr Button GIVING_WAY_LAST[] = {Button::OPEN, Button::RUN, Button::SAVE, Button::NEW, Button::SHARE};
    std::array<bool, std::size(FACES)> kept{};
    int used = 2 * NARROW_MARGIN + KeysButton::width();
    for (const Button candidate : GIVING_WAY_LAST) {
        used += FACES[ordinal(candidate)].width + BUTTON_GAP;
        if (used > width)
            break;
        kept[ordinal(candidate)] = true;
    }
    if (!kept[ordinal(button)])
        return std::nullopt;
    int left = NARROW_MARGIN;
    for (const Face& face : std::span(FACES).first(ordinal(button)))
        if (kept[ordinal(face.button)])
            left += face.width + BUTTON_GAP;
    return Rect::at(left, BUTTON_Y, FACES[ordinal(button)].width, BUTTON_H);
}

bool CodeToolbar::hover(Point pointer, int width) {
    if (list_open())
        return list_.hover(pointer);
    const std::optional<Button> button = button_at(pointer, width);
    return std::exchange(hot_button_, button) != button;
}

void CodeToolbar::press(Point pointer, int width) {
    pressed_button_ = button_at(pointer, width);
}

std::optional<Button> CodeToolbar::release(Point pointer, int width) {
    const std::optional<Button> pressed = std::exchange(pressed_button_, std::nullopt);
    return pressed == button_at(pointer, width) ? pressed : std::nullopt;
}

void CodeToolbar::toggle_list(Size client) {
    if (list_open())
        return close_list();
    if (shown_rect(Button::OPEN, client.width))
        open_list(client);
}

void CodeToolbar::fit_list(Size client) {
    if (!list_open())
        return;
    close_list();
    toggle_list(client);
}

// Below its button, and as far to the left as keeps it inside a narrow window.
void CodeToolbar::open_list(Size client) {
    std::vector<std::string> names = Velmar::files().names();
    std::ranges::stable_partition(names, [](const std::string& name) { return name.ends_with(".rb"); });
    const int width = std::min(LIST_W, client.width - 2 * MARGIN);
    const int left = std::min(shown_rect(Button::OPEN, client.width)->left(), client.width - MARGIN - width);
    list_.open(std::move(names), Rect::at(left, LIST_TOP, width, client.height - LIST_TOP - MARGIN));
}

void CodeToolbar::draw(Canvas& canvas, const Shown& shown) const {
    const Rect band = canvas.bounds().top_strip(H);
    canvas.fill(band, Theme::PANEL);
    canvas.fill(band.bottom_strip(1), Theme::BORDER);
    for (const Face& face : FACES) {
        const auto box = shown_rect(face.button, canvas.w());
        if (!box)
            continue;
        canvas.rrect(*box, BUTTON_RADIUS, button_color(face.button, shown.running));
        // The faded Run button of a running program is dark whatever the accent.
        const bool on_accent = face.button == Button::RUN && !shown.running;
        canvas.text_center(*box, face.label, on_accent ? Theme::on_accent(Theme::TEXT) : Theme::TEXT);
    }
    const std::vector<CodeText> texts = CodeToolbar::texts(shown, canvas.w());
    draw_texts(canvas, texts);
    if (shown.modified && !texts.empty())
        canvas.circle(texts.front().box.right() + 12, H / 2, 4, Theme::ORANGE);
}

Color CodeToolbar::button_color(Button button, bool running) const {
    const Color base = button == Button::RUN ? Theme::accent() : BUTTON_FACE;
    if (button == Button::RUN && running)
        return Gfx::mix(base, Theme::PANEL, 0.5);
    if (button == pressed_button_)
        return Gfx::mix(base, Gfx::BLACK, 0.2);
    if (button == hot_button_ || (button == Button::OPEN && list_open()))
        return Gfx::mix(base, Gfx::WHITE, 0.12);
    return base;
}
