#include "lib/desktop/keys_button.h"

#include <algorithm>

#include <fmt/core.h>

#include "lib/base/text.h"
#include "lib/desktop/layout_check.h"
#include "lib/ui/ui.h"

namespace {

constexpr Color FACE = 0xFF30333F;

const App::LayoutBox* button_of(std::span<const App::LayoutBox> boxes) {
    const auto found = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
    return found == boxes.end() || found->rect.empty() ? nullptr : &*found;
}

} // namespace

int KeysButton::width() {
    return Canvas::text_w(LABEL, Gfx::SMALL) + 2 * PAD;
}

int KeysButton::least_width() {
    return Canvas::text_w(LABEL, Gfx::SMALL) + 4;
}

// Functions in a row that differ only by the digit that is their key share a line, as "1 2 3 4  brush size" does, so
// that the list fits a small window.
std::vector<std::string> KeysButton::left_out(std::span<const App::Function> functions,
                                              std::span<const App::LayoutBox> boxes, Rect room) {
    const auto numbered = [](const App::Function& function) -> std::optional<std::string_view> {
        const std::string_view name = function.name, key = function.key;
        if (key.size() != 1 || !Text::is_digit(key[0]) || !name.ends_with(fmt::format(" {}", key)))
            return std::nullopt;
        return name.substr(0, name.size() - 2);
    };
    std::vector<std::string> lines;
    std::optional<std::string_view> stem; // of the numbered functions on the last line
    std::string keys;
    const auto end_line = [&] {
        if (stem)
            lines.push_back(fmt::format("{}  {}", keys, *stem));
        stem.reset();
        keys.clear();
    };
    for (const App::Function& function : functions) {
        if (function.key.empty() || LayoutCheck::reached(function, boxes, room))
            continue;
        const auto own = numbered(function);
        if (!own || own != stem)
            end_line();
        if (own) {
            stem = own;
            keys += keys.empty() ? function.key : " " + function.key;
        } else {
            lines.push_back(fmt::format("{}  {}", LayoutCheck::written_key(function.key), function.name));
        }
    }
    end_line();
    return lines;
}

void KeysButton::tell(std::vector<App::LayoutBox>& boxes, std::span<const App::Function> functions, Rect place,
                      Rect room) const {
    std::vector<std::string> lines = left_out(functions, boxes, room);
    if (lines.empty())
        return;
    App::LayoutBox button{.kind = App::LayoutBox::Kind::CONTROL,
                          .name = std::string(NAME),
                          .rect = place,
                          .text = std::string(LABEL),
                          .font = Gfx::SMALL,
                          .tip = std::move(lines)};
    button.tip.emplace_back(KEY_LINE);
    if (const Rect tip = LayoutCheck::tip(button, room).rect; !room.contains(tip) || tip.intersects(place))
        button.tip.pop_back();
    boxes.push_back(std::move(button));
}

bool KeysButton::hover(Point pointer, std::span<const App::LayoutBox> boxes) {
    const App::LayoutBox* button = button_of(boxes);
    const bool was_showing = showing();
    hovered_ = button && button->rect.contains(pointer);
    return showing() != was_showing;
}

// A list shown by the pointer that rests on the button is hidden by the key as well, until the pointer comes again.
bool KeysButton::toggle(std::span<const App::LayoutBox> boxes) {
    if (!button_of(boxes))
        return false;
    pinned_ = !showing();
    hovered_ = false;
    return true;
}

void KeysButton::draw(Canvas& canvas, std::span<const App::LayoutBox> boxes) const {
    const App::LayoutBox* button = button_of(boxes);
    if (!button)
        return;
    // Square and filled, so that drawing it again over itself, as a partial repaint of an app does, changes nothing.
    canvas.fill(button->rect, showing() ? Gfx::mix(FACE, Gfx::WHITE, 0.12) : FACE);
    canvas.text_center(button->rect, LABEL, Theme::TEXT, Gfx::SMALL);
    if (!showing())
        return;
    const LayoutCheck::Tip tip = LayoutCheck::tip(*button, canvas.bounds(), boxes);
    canvas.fill(tip.rect, Theme::BORDER);
    canvas.fill(tip.rect.inset(1), Theme::PANEL);
    for (size_t index = 0; index < tip.lines.size(); ++index)
        canvas.text(tip.lines[index].x, tip.lines[index].y, button->tip[index], Theme::TEXT, Gfx::SMALL);
}
