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

// Whether the keys are the two arrows of one line, with the same modifiers.
bool opposite(std::string_view one, std::string_view other) {
    for (const auto& [first, second] : {std::pair{"left", "right"}, {"up", "down"}})
        for (const auto& [a, b] : {std::pair{first, second}, {second, first}})
            if (one.ends_with(a) && other.ends_with(b) &&
                one.substr(0, one.size() - std::string_view(a).size()) ==
                    other.substr(0, other.size() - std::string_view(b).size()))
                return true;
    return false;
}

} // namespace

int KeysButton::width() {
    return Canvas::text_w(LABEL, Gfx::SMALL) + 2 * PAD;
}

int KeysButton::least_width() {
    return Canvas::text_w(LABEL, Gfx::SMALL) + 4;
}

std::vector<std::string> KeysButton::left_out(std::span<const App::Function> functions,
                                              std::span<const App::LayoutBox> boxes, Rect room) {
    return lines_for(functions,
                     [&](const App::Function& function) { return !LayoutCheck::reached(function, boxes, room); });
}

// Functions in a row that differ only by the digit that is their key share a line, as "1 2 3 4  brush size" does, and
// so do two in a row that one control serves, as "↑ ↓  louder, quieter" do, and where asked two whose keys are opposite
// arrows, so that the list fits a small window.
std::vector<std::string> KeysButton::lines_for(std::span<const App::Function> functions,
                                               const std::function<bool(const App::Function&)>& listed, Arrows arrows) {
    const auto numbered = [&](const App::Function& function) -> std::optional<std::string> {
        const std::string_view name = function.name, key = function.key;
        if (key.size() != 1)
            return std::nullopt;
        if (Text::is_digit(key[0]) && name.ends_with(fmt::format(" {}", key)))
            return std::string(name.substr(0, name.size() - 2));
        // "brush tool", "line tool" with their letters: "B L  tools", where the list needs the room.
        if (const size_t space = name.rfind(' '); arrows == Arrows::PAIRED && space != std::string_view::npos)
            return fmt::format("{}s", name.substr(space + 1));
        return std::nullopt;
    };
    struct Line {
        std::string keys, names;
        std::optional<std::string> stem;
        const App::Function* first;
    };
    std::vector<Line> lines;
    for (const App::Function& function : functions) {
        if (function.key.empty() || !listed(function))
            continue;
        const auto stem = numbered(function);
        Line* last = lines.empty() ? nullptr : &lines.back();
        if (last && stem && last->stem == stem) {
            last->keys += " " + LayoutCheck::written_key(function.key);
        } else if (last && !stem && !last->stem &&
                   ((!function.controls.empty() && function.controls == last->first->controls) ||
                    (arrows == Arrows::PAIRED && opposite(last->first->key, function.key)))) {
            last->keys += " " + LayoutCheck::written_key(function.key);
            if (function.name != last->first->name)
                last->names += ", " + function.name;
        } else {
            lines.push_back({LayoutCheck::written_key(function.key), stem ? *stem : function.name, stem, &function});
        }
    }
    std::vector<std::string> written;
    for (const Line& line : lines) {
        // A letter alone keeps its whole name.
        const bool alone = line.stem && !Text::is_digit(line.first->key[0]) && line.keys.find(' ') == std::string::npos;
        written.push_back(fmt::format("{}  {}", line.keys, alone ? line.first->name : line.names));
    }
    return written;
}

// The list lies over the window while it is open, so it also lists the keys of the functions whose controls it
// covers and that no other control reaches, and keeps clear of the controls that have no key, where it can. Each key
// it takes in can move or grow it over another control, so it looks again until it covers no more of them.
void KeysButton::tell(std::vector<App::LayoutBox>& boxes, std::span<const App::Function> functions, Rect place,
                      Rect room) const {
    std::vector<bool> covered(functions.size(), false);
    const auto listed = [&](const App::Function& function) {
        return covered[&function - functions.data()] || !LayoutCheck::reached(function, boxes, room);
    };
    App::LayoutBox button{.kind = App::LayoutBox::Kind::CONTROL,
                          .name = std::string(NAME),
                          .rect = place,
                          .text = std::string(LABEL),
                          .font = Gfx::SMALL,
                          .tip = lines_for(functions, listed),
                          .tip_shown = showing()};
    if (button.tip.empty())
        return;
    const auto keyed = [&](const std::string& control) {
        return std::ranges::any_of(functions, [&](const App::Function& function) {
            return !function.key.empty() && std::ranges::count(function.controls, control);
        });
    };
    for (const App::Function& function : functions)
        for (const std::string& control : function.controls)
            if (function.key.empty() && !keyed(control))
                button.keep_clear.push_back(control);
    std::vector<App::LayoutBox> shown = boxes;
    shown.push_back(button);
    const auto fits = [&] {
        const LayoutCheck::Tip tip = LayoutCheck::tip(shown.back(), room, shown);
        return room.contains(tip.rect) && !tip.rect.intersects(place) && !tip.cut;
    };
    const auto covered_clear = [&] {
        const Rect list = LayoutCheck::tip(shown.back(), room, shown).rect;
        return int(std::ranges::count_if(boxes, [&](const App::LayoutBox& box) {
            return box.rect.intersects(list) && std::ranges::count(shown.back().keep_clear, box.name);
        }));
    };
    for (bool more = true; more;) {
        more = false;
        // Arrows share lines only where the list needs it: a shared line is wider.
        for (const Arrows arrows : {Arrows::APART, Arrows::PAIRED}) {
            shown.back().tip = lines_for(functions, listed, arrows);
            if (fits())
                break;
        }
        // The list's own key gives way where it would move the list over a control that has no key.
        const int clear_covered = covered_clear();
        shown.back().tip.emplace_back(KEY_LINE);
        if (!fits() || covered_clear() > clear_covered)
            shown.back().tip.pop_back();
        const Rect list = LayoutCheck::tip(shown.back(), room, shown).rect;
        for (size_t index = 0; index < functions.size(); ++index)
            if (!covered[index] && LayoutCheck::hidden_by(functions[index], boxes, room, list))
                more = covered[index] = true;
        // A covered control without a key of its own is reached by the key of another function that it serves, as
        // Tab serves each of a row of views: the list writes that key.
        for (size_t index = 0; index < functions.size(); ++index) {
            if (!covered[index] || !functions[index].key.empty())
                continue;
            for (size_t other = 0; other < functions.size(); ++other)
                if (!covered[other] && !functions[other].key.empty() &&
                    std::ranges::any_of(functions[index].controls, [&](const std::string& control) {
                        return std::ranges::count(functions[other].controls, control) > 0;
                    }))
                    more = covered[other] = true;
        }
    }
    boxes.push_back(std::move(shown.back()));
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

bool KeysButton::key(const KeyEvent& event, std::span<const App::LayoutBox> boxes,
                     const std::function<void()>& redraw) {
    if (is_key(event)) {
        if (!toggle(boxes))
            return false;
        redraw();
        return true;
    }
    if (!showing())
        return false;
    hide();
    redraw();
    return event.key == Key::ESC;
}

bool KeysButton::mouse(const MouseEvent& event, std::span<const App::LayoutBox> boxes,
                       const std::function<void()>& redraw) {
    if (event.is_press()) {
        // The list that the pointer shows is beside the pointer, on its button.
        const App::LayoutBox* button = button_of(boxes);
        pressed_ = button && (pinned_ || (hovered_ && button->rect.contains(event.position())));
        if (pressed_) {
            hide();
            redraw();
        }
        return pressed_;
    }
    if (!pressed_ || event.is_move() || event.is_wheel())
        return false;
    pressed_ = event.kind != MouseEvent::Kind::UP;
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
        canvas.text(tip.lines[index].x, tip.lines[index].y, tip.texts[index], Theme::TEXT, Gfx::SMALL);
}
