#include "lib/desktop/layout_check.h"

#include <algorithm>
#include <limits>

#include <fmt/core.h>

#include "lib/base/text.h"
#include "lib/desktop/window.h"
#include "lib/ui/ui.h"

namespace {

using Box = App::LayoutBox;
using Kind = Box::Kind;

bool blank(const Canvas& drawn, Rect area) {
    const Rect part = area.intersection(drawn.bounds());
    if (part.empty())
        return true;
    const Color first = drawn.get(part.left(), part.top());
    for (int y = part.top(); y < part.bottom(); ++y)
        for (int x = part.left(); x < part.right(); ++x)
            if (drawn.get(x, y) != first)
                return false;
    return true;
}

// One look at the boxes of a layout, which gathers what is wrong with them.
class Checker {
public:
    Checker(std::span<const Box> boxes, Rect room, const Canvas* drawn, std::span<const App::Function> functions = {})
        : boxes_(boxes), room_(room), drawn_(drawn), functions_(functions) {}

    std::vector<std::string> faults() {
        for (size_t index = 0; index < boxes_.size(); ++index) {
            const Box& box = boxes_[index];
            // An empty box is what the layout leaves out, unless it tells a text that is drawn there all the same.
            if (box.rect.empty()) {
                if (!box.text.empty())
                    fault("{} is empty, but its text is drawn", box.describe());
                continue;
            }
            if (box.kind == Kind::BAND) {
                check_band(box);
                continue;
            }
            if (!room_.contains(box.rect))
                fault("the edge cuts {}", box.describe());
            check_text(box);
            check_tip(box);
            if (box.kind == Kind::POPUP)
                check_popup(box);
            else
                check_overlaps(index);
        }
        check_functions();
        return std::move(faults_);
    }

private:
    template <typename... Arguments>
    void fault(fmt::format_string<Arguments...> format, Arguments&&... arguments) {
        faults_.push_back(fmt::format(format, std::forward<Arguments>(arguments)...));
    }

    const Box* named(const std::string& name) const {
        const auto found = std::ranges::find(boxes_, name, &Box::name);
        return found == boxes_.end() ? nullptr : &*found;
    }

    // Whether `inner` is held by `outer`, or by a box that `outer` holds.
    bool holds(const Box& outer, const Box& inner) const {
        const Box* step = &inner;
        for (size_t depth = 0; depth < boxes_.size() && !step->owner.empty(); ++depth) {
            step = named(step->owner);
            if (!step)
                return false;
            if (step == &outer)
                return true;
        }
        return false;
    }

    void check_band(const Box& box) {
        if (!drawn_)
            fault("{} is a band where there is no picture to look at", box.describe());
        else if (blank(*drawn_, box.rect))
            fault("nothing is drawn in {}", box.describe());
        if (box.whole.empty())
            return;
        // What the band shows a part of must show whole: what covers the rest of it hides it from the eye and from
        // the pointer.
        if (!room_.contains(box.whole))
            fault("the edge cuts {}, whose whole is {}", box.describe(), rect_text(box.whole));
        for (const Box& other : boxes_) {
            if (&other == &box || other.rect.empty() || other.kind == Kind::POPUP || holds(box, other) ||
                in_other_band(other, box))
                continue;
            const Rect hidden = other.rect.intersection(box.whole).intersection(room_);
            if (!hidden.empty() && !box.rect.contains(hidden))
                fault("{} cuts {}, whose whole is {}", other.describe(), box.describe(), rect_text(box.whole));
        }
    }

    // Whether a control or a text lies in a band other than this one, which then tells for all that it holds.
    bool in_other_band(const Box& inner, const Box& band) const {
        return inner.kind != Kind::BAND && std::ranges::any_of(boxes_, [&](const Box& other) {
                   return other.kind == Kind::BAND && &other != &band && other.rect.contains(inner.rect);
               });
    }

    static std::string rect_text(Rect rect) {
        return fmt::format("{} {} {} {}", rect.left(), rect.top(), rect.width(), rect.height());
    }

    // While a dialog holds the window only its own buttons are within reach, and they are checked as its boxes.
    bool holding_dialog() const {
        return std::ranges::any_of(
            boxes_, [](const Box& box) { return box.kind == Kind::POPUP && box.owner.empty() && !box.rect.empty(); });
    }

    void check_functions() {
        if (holding_dialog())
            return;
        for (const App::Function& function : functions_) {
            if (!function.shows.empty() && std::ranges::none_of(function.shows, [&](const std::string& name) {
                    const Box* shown = named(name);
                    return shown && !shown->rect.empty() && room_.contains(shown->rect);
                }))
                fault("what {} does is drawn nowhere in the window: none of {} is shown", function.name,
                      Text::join(function.shows, ", "));
            if (LayoutCheck::reached(function, boxes_, room_))
                continue;
            if (function.key.empty())
                fault("{} is out of reach: it has no key, and no control of it is shown whole with its label",
                      function.name);
            else if (!written(LayoutCheck::written_key(function.key)))
                fault("{} is out of reach: no control of it is shown whole with its label, and its key {} is written "
                      "nowhere in the window",
                      function.name, LayoutCheck::written_key(function.key));
        }
    }

    // A key that works but is written nowhere is one that the user does not know. It counts where a text that writes
    // keys, or the tip of a control shown whole, shows it whole, as a word of its own: a count, a time or a result
    // that happens to read "3" writes no key. A key that writes as nothing is written nowhere.
    bool written(const std::string& key) const {
        if (key.empty())
            return false;
        return std::ranges::any_of(boxes_, [&](const Box& box) {
            if (box.rect.empty() || !room_.contains(box.rect) || box.kind == Kind::BAND)
                return false;
            const bool tip =
                whole(box) && !box.tip.empty() &&
                std::ranges::any_of(LayoutCheck::tip(box, room_, boxes_).texts, [&](const std::string& line) {
                    return writes(line, key, Gfx::text_width(line, Gfx::SMALL));
                });
            return tip || (box.writes == Box::Writes::KEYS && writes(box.text, key, box.rect.width(), box.font));
        });
    }

    // Whether the text has the key as a word of its own, inside the width.
    static bool writes(std::string_view text, std::string_view key, int width, FontId font = Gfx::SMALL) {
        const auto word_character = [](char character) {
            return Text::is_letter(character) || Text::is_digit(character);
        };
        for (size_t found = text.find(key); found != std::string::npos; found = text.find(key, found + 1)) {
            const size_t end = found + key.size();
            const bool apart =
                (found == 0 || !word_character(text[found - 1])) && (end == text.size() || !word_character(text[end]));
            if (apart && Gfx::text_width(text.substr(0, end), font) <= width)
                return true;
        }
        return false;
    }

    bool whole(const Box& control) const {
        return !control.rect.empty() && room_.contains(control.rect) && !control.text.ends_with(UI::ELLIPSIS);
    }

    // A tip shows whole, or the keys that it lists are not known.
    void check_tip(const Box& box) {
        if (box.tip.empty())
            return;
        const LayoutCheck::Tip tip = LayoutCheck::tip(box, room_, boxes_);
        if (!room_.contains(tip.rect))
            fault("the tip of {} does not fit the window: it needs {} by {} px", box.describe(), tip.rect.width(),
                  tip.rect.height());
        else if (tip.rect.intersects(box.rect))
            fault("the tip of {} covers it", box.describe());
        else
            check_covered(box, tip);
        // Drawn over the rest, its frame shows whole: a clip or a control drawn after it would cut its lines.
        if (box.tip_shown && drawn_ && !outlined(*drawn_, tip.rect))
            fault("the tip of {} is cut or drawn over: its frame does not show whole", box.describe());
    }

    static bool outlined(const Canvas& drawn, Rect area) {
        if (!drawn.bounds().contains(area) || area.empty())
            return false;
        const Color frame = drawn.get(area.left(), area.top());
        for (const Rect edge : {area.top_strip(1), area.bottom_strip(1), area.left_strip(1), area.right_strip(1)})
            for (int y = edge.top(); y < edge.bottom(); ++y)
                for (int x = edge.left(); x < edge.right(); ++x)
                    if (drawn.get(x, y) != frame)
                        return false;
        return true;
    }

    // A list that hides every control of a function within reach writes the key of the function, or of another one
    // that the same controls serve, as Tab serves each of a row of views; or the user who opened it loses what it
    // lies over.
    void check_covered(const Box& box, const LayoutCheck::Tip& tip) {
        if (holding_dialog())
            return;
        const auto listed = [&](const App::Function& function) {
            const std::string key = LayoutCheck::written_key(function.key);
            return !key.empty() && std::ranges::any_of(tip.texts, [&](const std::string& line) {
                return writes(line, key, Gfx::text_width(line, Gfx::SMALL));
            });
        };
        for (const App::Function& function : functions_) {
            if (!LayoutCheck::hidden_by(function, boxes_, room_, tip.rect) || listed(function))
                continue;
            const bool served = std::ranges::all_of(function.controls, [&](const std::string& control) {
                return std::ranges::any_of(functions_, [&](const App::Function& other) {
                    return std::ranges::count(other.controls, control) && listed(other);
                });
            });
            if (served)
                continue;
            if (function.key.empty())
                fault("the tip of {} covers the control of {}, which has no key", box.describe(), function.name);
            else
                fault("the tip of {} covers the control of {}, but does not write its key {}", box.describe(),
                      function.name, LayoutCheck::written_key(function.key));
        }
    }

    void check_text(const Box& box) {
        if (box.text.empty())
            return;
        if (box.text == UI::ELLIPSIS)
            fault("{} shows nothing of its text but the ellipsis", box.describe());
        const int wide = Gfx::text_width(box.text, box.font), high = Gfx::line_height(box.font);
        if (box.cut == Box::Cut::NEVER && wide > box.rect.width())
            fault("{} is {} px too narrow for its text", box.describe(), wide - box.rect.width());
        if (high > box.rect.height())
            fault("{} is {} px too low for its text", box.describe(), high - box.rect.height());
    }

    // The popup that a box lies on, itself or through its owners; none for the window's own layer.
    const Box* layer_of(const Box& box) const {
        const Box* step = &box;
        for (size_t depth = 0; step && depth <= boxes_.size(); ++depth) {
            if (step->kind == Kind::POPUP)
                return step;
            step = step->owner.empty() ? nullptr : named(step->owner);
        }
        return nullptr;
    }

    // Boxes of one layer stay apart, and nothing of the window's own layer shows where a dialog stands.
    void check_overlaps(size_t index) {
        const Box& box = boxes_[index];
        if (!box.owner.empty()) {
            const Box* owner = named(box.owner);
            if (!owner)
                fault("{} names {}, which is not there", box.describe(), box.owner);
            else if (!owner->rect.contains(box.rect))
                fault("{} sticks out of {}", box.describe(), owner->describe());
        }
        const Box* layer = layer_of(box);
        for (size_t other_index = 0; other_index < boxes_.size(); ++other_index) {
            const Box& other = boxes_[other_index];
            if (other.rect.empty() || !other.rect.intersects(box.rect))
                continue;
            const bool dialog = other.kind == Kind::POPUP && other.owner.empty();
            if (dialog && !layer)
                fault("{} shows through {}", box.describe(), other.describe());
            const bool placed = other.kind == Kind::CONTROL || other.kind == Kind::TEXT;
            if (placed && other_index < index && layer_of(other) == layer && !holds(box, other) && !holds(other, box))
                fault("{} overlaps {}", box.describe(), other.describe());
        }
    }

    // Next to its control is above, below or beside it, along it and no further off than the reach. A popup that
    // names no control is a dialog, which may stand anywhere in the window.
    void check_popup(const Box& popup) {
        if (popup.owner.empty())
            return;
        const Box* control = named(popup.owner);
        if (!control || control->rect.empty())
            return fault("{} is open, but the control that opened it is not shown", popup.describe());
        const Rect one = popup.rect, other = control->rect;
        const int across = std::max(one.left() - other.right(), other.left() - one.right());
        const int down = std::max(one.top() - other.bottom(), other.top() - one.bottom());
        if (across < 0 && down < 0)
            fault("{} lies over {}, which opened it", popup.describe(), control->describe());
        else if (!(across < 0 && down <= LayoutCheck::POPUP_REACH) && !(down < 0 && across <= LayoutCheck::POPUP_REACH))
            fault("{} stands away from {}, which opened it", popup.describe(), control->describe());
    }

    std::span<const Box> boxes_;
    Rect room_;
    const Canvas* drawn_;
    std::span<const App::Function> functions_;
    std::vector<std::string> faults_;
};

} // namespace

bool LayoutCheck::reached(const App::Function& function, std::span<const App::LayoutBox> boxes, Rect room) {
    const auto shown = [&](const std::string& name) {
        const auto control = std::ranges::find(boxes, name, &App::LayoutBox::name);
        return control != boxes.end() && !control->rect.empty() && room.contains(control->rect) &&
               !control->text.ends_with(UI::ELLIPSIS);
    };
    return std::ranges::any_of(function.controls, shown) || (!function.shown_by.empty() && shown(function.shown_by));
}

bool LayoutCheck::hidden_by(const App::Function& function, std::span<const App::LayoutBox> boxes, Rect room,
                            Rect cover) {
    bool hidden = false;
    for (const std::string& name : function.controls) {
        const auto control = std::ranges::find(boxes, name, &App::LayoutBox::name);
        if (control == boxes.end() || control->kind != Kind::CONTROL || !reached({.controls = {name}}, boxes, room))
            continue;
        if (!control->rect.intersects(cover))
            return false;
        hidden = true;
    }
    return hidden;
}

namespace {

// The tip's lines in as many columns as a room of this height needs, from the top left corner of the tip's size; in a
// room too narrow for them, each column as wide as its share and its lines cut with an ellipsis, or where they must
// be legible, no narrower than their keys and the first letter of what the keys do.
struct TipColumns {
    Size size;
    int columns = 0;
    std::vector<Point> lines;
    std::vector<std::string> texts;
    int cut_lines = 0;
};

enum class Cuts { ANY, LEGIBLE };

int legible_width(std::string_view line) {
    const size_t apart = line.find("  ");
    const std::string_view start = apart == std::string_view::npos ? line : line.substr(0, apart + 3);
    return Gfx::text_width(start, Gfx::SMALL) + Gfx::text_width(UI::ELLIPSIS, Gfx::SMALL);
}

TipColumns tip_columns(const App::LayoutBox& control, Size room, Cuts cuts = Cuts::ANY) {
    using LayoutCheck::TIP_PAD, LayoutCheck::TIP_COLUMN_GAP;
    const int count = static_cast<int>(control.tip.size()), line_h = Gfx::line_height(Gfx::SMALL);
    const int rows = std::clamp((room.height - 2 * TIP_PAD) / line_h, 1, std::max(count, 1));
    const int columns = (count + rows - 1) / rows;
    const int share = (room.width - 2 * TIP_PAD - TIP_COLUMN_GAP * (columns - 1)) / std::max(columns, 1);
    TipColumns tip;
    int width = 0;
    for (int first = 0; first < count; first += rows, ++tip.columns) {
        int column_w = 0, least_w = 0;
        for (int index = first; index < std::min(first + rows, count); ++index) {
            tip.lines.push_back({width, (index - first) * line_h});
            column_w = std::max(column_w, Gfx::text_width(control.tip[index], Gfx::SMALL));
            least_w = std::max(least_w, std::min(legible_width(control.tip[index]), column_w));
        }
        column_w = std::min(column_w, std::max(share, cuts == Cuts::LEGIBLE ? least_w : 0));
        for (int index = first; index < std::min(first + rows, count); ++index) {
            tip.texts.push_back(UI::ellipsis(control.tip[index], column_w, Gfx::SMALL));
            tip.cut_lines += tip.texts.back() != control.tip[index];
        }
        width += column_w + TIP_COLUMN_GAP;
    }
    tip.size = {std::max(width - TIP_COLUMN_GAP, 0) + 2 * TIP_PAD, std::min(rows, count) * line_h + 2 * TIP_PAD};
    return tip;
}

bool lines_under(Rect cover, Point corner, const TipColumns& columns) {
    for (size_t index = 0; index < columns.lines.size(); ++index) {
        const Point place =
            columns.lines[index].moved(corner.x + LayoutCheck::TIP_PAD, corner.y + LayoutCheck::TIP_PAD);
        const Size size{Gfx::text_width(columns.texts[index], Gfx::SMALL), Gfx::line_height(Gfx::SMALL)};
        if (Rect::at(place, size).intersects(cover))
            return true;
    }
    return false;
}

} // namespace

bool LayoutCheck::grip_over(const Tip& tip, Size client) {
    const Rect mark = Window::grip_mark_in(client);
    for (size_t index = 0; index < tip.lines.size(); ++index)
        if (Rect::at(tip.lines[index], {Gfx::text_width(tip.texts[index], Gfx::SMALL), Gfx::line_height(Gfx::SMALL)})
                .intersects(mark))
            return true;
    return false;
}

// The tip stands below its control, above it, right or left of it: in the first of these rooms where it covers the
// fewest of the controls it keeps clear, needs the fewest columns, covers nothing of the control and the fewest of the
// others. A room too small for it everywhere has it over the control, its lines cut to the room's width. Its lines and
// its frame keep clear of the window's grip, which is drawn over the corner of the room.
LayoutCheck::Tip LayoutCheck::tip(const App::LayoutBox& control, Rect room, std::span<const App::LayoutBox> boxes) {
    constexpr int GAP = 4;
    const Rect box = control.rect;
    const Rect grip = Window::grip_mark_in(room.size()).moved(room.left(), room.top());
    // The whole room, or where a line in it would lie under the grip, the room left of the grip or above it.
    const Rect clear_of_grip[] = {room, Rect::between(room.left(), room.top(), grip.left(), room.bottom()),
                                  Rect::between(room.left(), room.top(), room.right(), grip.top())};
    enum class Side { BELOW, ABOVE, RIGHT, LEFT };
    const std::pair<Side, Rect> sides[] = {
        {Side::BELOW, Rect::between(room.left(), box.bottom() + GAP, room.right(), room.bottom())},
        {Side::ABOVE, Rect::between(room.left(), room.top(), room.right(), box.top() - GAP)},
        {Side::RIGHT, Rect::between(box.right() + GAP, room.top(), room.right(), room.bottom())},
        {Side::LEFT, Rect::between(room.left(), room.top(), box.left() - GAP, room.bottom())},
    };
    const auto along = [](int start, int low, int high) { return std::max(low, std::min(start, high)); };
    const auto corner_in = [&](Side side, Rect area, Size size) -> Point {
        const int left = along(box.left(), area.left(), area.right() - size.width);
        const int top = along(box.top(), area.top(), area.bottom() - size.height);
        switch (side) {
        case Side::BELOW: return {left, area.top()};
        case Side::ABOVE: return {left, area.bottom() - size.height};
        case Side::RIGHT: return {area.left(), top};
        case Side::LEFT: return {area.right() - size.width, top};
        }
        return {};
    };
    const auto covered = [&](Rect tip, bool kept_clear) {
        return std::ranges::count_if(boxes, [&](const App::LayoutBox& other) {
            return other.kind == App::LayoutBox::Kind::CONTROL && other.name != control.name &&
                   other.rect.intersects(tip) && (!kept_clear || std::ranges::count(control.keep_clear, other.name));
        });
    };
    std::optional<Point> chosen;
    TipColumns best;
    std::tuple<int, ptrdiff_t, int, ptrdiff_t> least;
    // Its lines whole where they can be, else cut to the width of the room beside the control where they stay legible.
    for (const bool cut : {false, true}) {
        if (chosen)
            break;
        for (const auto& [side, whole_side] : sides) {
            for (const Rect clear : clear_of_grip) {
                const Rect area = whole_side.intersection(clear);
                if (area.width() <= 0 || area.height() <= 0)
                    continue;
                TipColumns columns = tip_columns(
                    control, {cut ? area.width() : std::numeric_limits<int>::max() / 2, area.height()}, Cuts::LEGIBLE);
                if (columns.size.width > area.width() || columns.size.height > area.height())
                    continue;
                const Point corner = corner_in(side, area, columns.size);
                const Rect tip = Rect::at(corner, columns.size);
                // Its frame keeps clear of the grip too, or the list seems to run under the window's frame.
                if (lines_under(grip, corner, columns) || tip.intersects(grip))
                    continue;
                const std::tuple cost{columns.cut_lines, covered(tip, true), columns.columns, covered(tip, false)};
                if (!chosen || cost < least) {
                    chosen = corner;
                    least = cost;
                    best = std::move(columns);
                }
            }
        }
    }
    if (!chosen) {
        // Below the control where there is room, else above it, else as low as the room lets it; in whichever room
        // clear of the grip cuts the fewest of its lines.
        for (const Rect clear : std::span(clear_of_grip).subspan(1)) {
            TipColumns columns = tip_columns(control, clear.size());
            if (chosen && columns.cut_lines >= best.cut_lines)
                continue;
            const int below = box.bottom() + GAP;
            const int top = below + columns.size.height <= clear.bottom()
                                ? below
                                : std::max(box.top() - GAP - columns.size.height, clear.top());
            chosen = Point{along(box.left(), clear.left(), clear.right() - columns.size.width),
                           std::min(top, clear.bottom() - columns.size.height)};
            best = std::move(columns);
        }
    }
    for (Point& line : best.lines)
        line = line.moved(chosen->x + TIP_PAD, chosen->y + TIP_PAD);
    return {Rect::at(*chosen, best.size), std::move(best.lines), std::move(best.texts), best.cut_lines > 0};
}

std::string LayoutCheck::written_key(std::string_view key) {
    static constexpr std::pair<std::string_view, std::string_view> WORDS[] = {
        {"ctrl", "Ctrl"}, {"shift", "Shift"}, {"alt", "Alt"},     {"delete", "Del"},
        {"esc", "Esc"},   {"enter", "Enter"}, {"space", "Space"}, {"backspace", "Backspace"},
        {"up", "↑"},      {"down", "↓"},      {"left", "←"},      {"right", "→"},
        {"pgup", "PgUp"}, {"pgdn", "PgDn"},   {"tab", "Tab"}};
    // The parts are joined by "+", and the last of them may be the "+" key itself, as in "+" or "ctrl++".
    const bool plus = key.ends_with('+') && (key.size() == 1 || key[key.size() - 2] == '+');
    std::vector<std::string> parts;
    for (const std::string& part : Text::split(plus ? key.substr(0, key.size() - 1) : key, "+")) {
        const auto word = std::ranges::find(WORDS, part, &std::pair<std::string_view, std::string_view>::first);
        parts.push_back(word != std::end(WORDS) ? std::string(word->second) : Text::upcase(part));
    }
    if (plus)
        parts.emplace_back("+");
    return Text::join(parts, "+");
}

std::vector<std::string> LayoutCheck::faults(std::span<const App::LayoutBox> boxes, const Canvas& drawn,
                                             std::span<const App::Function> functions) {
    return Checker(boxes, drawn.bounds(), &drawn, functions).faults();
}

std::vector<std::string> LayoutCheck::faults(std::span<const App::LayoutBox> boxes, Rect room) {
    return Checker(boxes, room, nullptr).faults();
}

std::vector<std::string> LayoutCheck::window_faults(Window& window) {
    // A window yet to draw what its layout tells, before its first frame or after a resize, draws it first: its app
    // draws over the picture it left, and only the window's own canvas holds that.
    window.draw_ahead();
    App& app = *window.app();
    const std::vector<App::LayoutBox> boxes = app.layout_boxes();
    const std::vector<App::Function> functions = app.functions();
    std::vector<std::string> found = faults(boxes, window.canvas(), functions);
    // Controls are there to do something, and what they do must be told, or no rule above can see it out of reach.
    if (const auto controls = std::ranges::count(boxes, App::LayoutBox::Kind::CONTROL, &App::LayoutBox::kind);
        functions.empty() && controls > 0)
        found.push_back(fmt::format("the app tells none of its functions, but its layout has {} control{}", controls,
                                    controls == 1 ? "" : "s"));
    // The grip's mark is drawn over the app's corner, and a press there resizes the window: a text there is hard to
    // read, a control there cannot be pressed where the mark is, and a list laid over the window that reaches it
    // seems to run under the frame. A text that its place clips, as a row of an editor, runs under the window's edges
    // by design. A box of no width or height, as a row scrolled out of sight, is drawn nowhere.
    const Rect mark = Window::grip_mark_in(window.canvas().size());
    for (const App::LayoutBox& box : boxes) {
        const bool placed =
            !box.rect.empty() && (box.kind == App::LayoutBox::Kind::CONTROL ||
                                  (box.kind == App::LayoutBox::Kind::TEXT && box.cut == App::LayoutBox::Cut::NEVER));
        if (placed && box.rect.intersects(mark))
            found.push_back(fmt::format("the resize grip is drawn over {}", box.describe()));
        if (box.tip.empty())
            continue;
        const Tip list = tip(box, window.canvas().bounds(), boxes);
        if (grip_over(list, window.canvas().size()))
            found.push_back(fmt::format("the resize grip is drawn over the tip of {}", box.describe()));
        else if (list.rect.intersects(mark))
            found.push_back(fmt::format("the resize grip is drawn over the frame of the tip of {}", box.describe()));
    }
    for (std::string& fault : faults(window.frame_boxes(), window.frame()))
        found.push_back("the frame: " + std::move(fault));
    return found;
}
