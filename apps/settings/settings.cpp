/*
 * Turns keys and clicks into changes of the clock, wallpaper and accent, and repaints the controls
 * only when they differ from the last snapshot. Both routes end in activate(), which passes the
 * change on and saves. It asks for no repaint itself: tick() compares fresh controls() and
 * readouts() with what draw() last recorded, and invalidates on a difference. Scroll offset and
 * hovered control belong to that snapshot, so they take the same path. layout_boxes() describes
 * the window for the button of keys.
 */
#include "apps/settings/settings.h"

#include <fmt/core.h>

#include "lib/platform/clock.h"
#include "lib/system/velmar.h"
#include "lib/ui/ui.h"

using enum SettingsControl::Kind;

namespace {

// The index of a WALLPAPER or ACCENT is used unchecked; shortcut() and control_at() produce only
// indices within their lists.
void activate(SettingsControl control) {
    switch (control.kind) {
    case FORMAT_24: Clock::set_twelve_hour(false); break;
    case FORMAT_12: Clock::set_twelve_hour(true); break;
    case SECONDS: Clock::set_show_seconds(!Clock::show_seconds()); break;
    case ZONE_EARLIER: Clock::set_offset(Clock::offset() - Preferences::OFFSET_STEP); break;
    case ZONE_LATER: Clock::set_offset(Clock::offset() + Preferences::OFFSET_STEP); break;
    case ABOUT: Velmar::launch("About"); break;
    case WALLPAPER: Velmar::wallpapers().choose(Wallpapers::NAMES[control.index]); break;
    case ACCENT: Preferences::set_accent(control.index); break;
    }
    Preferences::save();
}

std::optional<SettingsControl> shortcut(char32_t character) {
    // With '1' as the first digit, '3' chooses index 2. Digits past the last wallpaper fall
    // through to the switch and end as no shortcut.
    if (character >= '1' && character < '1' + Wallpapers::NAMES.size())
        return {{WALLPAPER, static_cast<int>(character - '1')}};
    switch (character) {
    case 'a':
    // The remainder brings the step after the last accent back to the first.
    case 'A': return {{ACCENT, (Preferences::accent() + 1) % count_of(Preferences::ACCENTS)}};
    case 't':
    case 'T': return {{Clock::twelve_hour() ? FORMAT_24 : FORMAT_12}};
    case 's':
    case 'S': return {{SECONDS}};
    case '-': return {{ZONE_EARLIER}};
    case '+':
    case '=': return {{ZONE_LATER}};
    case 'v':
    case 'V': return {{ABOUT}};
    default: return std::nullopt;
    }
}

SettingsPainter::Readouts readouts() {
    return {Velmar::wallpapers().percent(), Clock::label() + "   " + Clock::date_label()};
}

constexpr int SCROLL_STEP = 40, KEYS_TOP = 8, KEYS_RIGHT = 14, KEYS_H = 24;

} // namespace

// The painter works from one snapshot, and the same snapshot is kept as what the canvas holds.
void Settings::draw(Canvas& canvas) {
    const auto now = controls();
    const SettingsPainter painter(canvas, layout(), now);
    // The exchange stores the new snapshot and compares the old one in one step. After a reset the
    // old one is empty, which differs from any snapshot, so the controls are painted in full.
    if (std::exchange(shown_controls_, now) != now)
        painter.draw_controls(thumbnails_);
    // Has to be set before keys_.draw(), because layout_boxes() measures the readouts from this
    // field.
    shown_readouts_ = readouts();
    painter.draw_readouts(shown_readouts_);
    keys_.draw(canvas, layout_boxes());
}

// A list of keys that hides leaves the controls under it to paint again.
void Settings::keys_changed() {
    // Emptying the snapshot is what forces draw() to paint the controls; invalidate() alone would
    // find them unchanged and skip them.
    shown_controls_.reset();
    invalidate();
}

void Settings::key(const KeyEvent& event) {
    // The button of keys gets the event first, and one that it takes reaches neither the shortcuts
    // nor the scrolling.
    if (keys_.key(event, layout_boxes(), [this] { keys_changed(); }))
        return;
    if (const auto control = shortcut(event.character))
        return activate(*control);
    // A page is one step short of the visible height, so 40 pixels of the old view stay in sight.
    const int page = layout().sections().height() - SCROLL_STEP;
    switch (event.key) {
    case Key::UP: return scroll_by(-SCROLL_STEP);
    case Key::DOWN: return scroll_by(SCROLL_STEP);
    case Key::PAGE_UP: return scroll_by(-page);
    case Key::PAGE_DOWN: return scroll_by(page);
    // The whole content height is further than the sections can scroll, and scroll_by() cuts it to
    // the end that exists. END does the same downwards.
    case Key::HOME: return scroll_by(-layout().content_height());
    case Key::END: return scroll_by(layout().content_height());
    default: return;
    }
}

void Settings::mouse(const MouseEvent& event) {
    if (keys_.mouse(event, layout_boxes(), [this] { keys_changed(); }))
        return;
    const auto keys = keys_place();
    // A control beneath the button of keys must not react through it, so the pointer counts as
    // being over nothing there.
    const auto under = keys && keys->contains(event.position()) ? std::nullopt : layout().control_at(event.position());
    // Stands apart from the chain below, so that a move still updates the hovered control as well.
    if (event.is_move() && keys_.hover(event.position(), layout_boxes()))
        keys_changed();
    if (event.is_wheel())
        scroll_by(event.wheel * SCROLL_STEP);
    else if (event.is_move())
        pointer_.hover(under);
    else if (event.is_press())
        pointer_.press(under);
    else if (event.is_release() && pointer_.release(under))
        activate(*under);
}

void Settings::tick() {
    // One thumbnail in each frame, so that the window opens without a hitch.
    if (const size_t built = thumbnails_.size(); built < Wallpapers::NAMES.size())
        thumbnails_.push_back(Velmar::wallpapers().thumbnail(Wallpapers::NAMES[built], SettingsLayout::THUMBNAIL));
    // Also catches changes made elsewhere, such as the clock moving on, since both sides are read
    // afresh in each tick.
    if (shown_controls_ != controls() || shown_readouts_ != readouts())
        invalidate();
}

// Whatever draw_controls() shows has to be in here, or a change of it would not lead to a repaint.
// The count of thumbnails is included so that each one appears once built, and the scroll is the
// layout's clamped one.
SettingsPainter::Controls Settings::controls() const {
    return {
        .wallpaper = Velmar::wallpapers().current(),
        .thumbnails_built = count_of(thumbnails_),
        .accent_index = Preferences::accent(),
        .accent = Theme::accent(),
        .twelve_hour = Clock::twelve_hour(),
        .show_seconds = Clock::show_seconds(),
        .offset = Clock::offset(),
        .hot = pointer_.hot(),
        .scroll = layout().scroll(),
    };
}

void Settings::scroll_by(int pixels) {
    // A temporary layout does the clamping, as only it knows the content height for this window.
    // At the top, a scroll by -40 stays at 0.
    scroll_ = SettingsLayout(client_size(), scroll_ + pixels).scroll();
}

std::vector<App::LayoutBox> Settings::layout_boxes() const {
    const auto keys = keys_place();
    // These boxes already lack what the button covers; keys_ then adds to them only if the button
    // is shown.
    std::vector<LayoutBox> boxes = this->boxes(keys);
    if (keys)
        keys_.tell(boxes, functions(), *keys, client_rect());
    return boxes;
}

std::optional<Rect> Settings::keys_place() const {
    const Rect sections = layout().sections();
    const Rect place = Rect::at(sections.right() - KEYS_RIGHT - KeysButton::width(), sections.top() + KEYS_TOP,
                                KeysButton::width(), KEYS_H);
    // Asks boxes() without a button rather than layout_boxes(), which calls this method and would
    // recurse without end. The button also stays away when the sections are too small to hold it
    // whole.
    if (!sections.contains(place) || KeysButton::left_out(functions(), boxes(std::nullopt), client_rect()).empty())
        return std::nullopt;
    return place;
}

std::vector<App::LayoutBox> Settings::boxes(std::optional<Rect> keys) const {
    using enum LayoutBox::Kind;
    const SettingsLayout layout = this->layout();
    const Rect sections = layout.sections();
    // The footer's boxes are added directly, here and below, because shown() would drop them as
    // lying outside the sections.
    std::vector<LayoutBox> boxes{{BAND, "footer", layout.footer()}};
    const auto shown = [&](LayoutBox::Kind kind, std::string name, Rect rect, std::string text = {},
                           FontId font = Gfx::UI) {
        // A box that is only partly scrolled into view is left out, as is one that the button
        // merely touches.
        if (sections.contains(rect) && !(keys && keys->intersects(rect)))
            boxes.push_back({kind, std::move(name), rect, std::move(text), font});
    };
    // The footer's line of keys writes them for the user to press.
    const auto told = [&](const std::vector<SettingsPainter::Text>& texts, bool in_sections) {
        for (const SettingsPainter::Text& text : texts) {
            if (in_sections)
                shown(TEXT, text.name, text.box(), text.text, text.font);
            else
                boxes.push_back({.kind = TEXT,
                                 .name = text.name,
                                 .rect = text.box(),
                                 .text = text.text,
                                 .font = text.font,
                                 .writes = text.name == "hint" ? LayoutBox::Writes::KEYS : LayoutBox::Writes::CONTENT});
        }
    };
    const std::pair<SettingsControl::Kind, const char*> labelled[] = {
        {FORMAT_24, "24-hour"}, {FORMAT_12, "12-hour"}, {SECONDS, ""}, {ZONE_EARLIER, "–"}, {ZONE_LATER, "+"}};
    // functions() builds the same name from the same ordinal; the two formats must stay alike for
    // a key to be matched with its control.
    for (const auto& [kind, label] : labelled)
        shown(CONTROL, fmt::format("clock control {}", ordinal(kind)), layout.rect({kind}), label);
    boxes.push_back({.kind = CONTROL, .name = "About", .rect = layout.rect({ABOUT}), .text = "About Velmar"});
    told(SettingsPainter::footer_texts(layout), false);
    for (int index = 0; index < count_of(Wallpapers::NAMES); ++index) {
        const std::string name(Wallpapers::NAMES[index]);
        shown(CONTROL, name, layout.thumbnail(index));
        const Rect line = layout.thumbnail_name(index);
        shown(TEXT, "name of " + name, line.centered({Canvas::text_w(name, Gfx::SMALL), Canvas::font_h(Gfx::SMALL)}),
              name, Gfx::SMALL);
    }
    for (int index = 0; index < count_of(Preferences::ACCENTS); ++index)
        shown(CONTROL, std::string(Preferences::ACCENTS[index].name), layout.swatches().rect(index));
    told(SettingsPainter::section_texts(layout, Preferences::accent()), true);
    const std::string zone = Clock::zone_name();
    shown(TEXT, "zone name", layout.zone_name().centered({Canvas::text_w(zone, Gfx::BOLD), Canvas::font_h(Gfx::BOLD)}),
          zone, Gfx::BOLD);
    // Takes the readouts last drawn, not fresh ones, so that the boxes describe the text on the
    // canvas.
    told(SettingsPainter::readout_texts(layout, Velmar::wallpapers().current(), shown_readouts_), true);
    return boxes;
}

// Every control has a key, as the footer writes them: the digits choose a wallpaper in the order shown, and A steps
// through the accents.
std::vector<App::Function> Settings::functions() const {
    // The control names repeat those of the boxes in boxes(), and the keys repeat those that
    // shortcut() accepts: a change to one needs the same change in the other.
    std::vector<Function> functions;
    for (int index = 0; index < count_of(Wallpapers::NAMES); ++index)
        functions.push_back({fmt::format("wallpaper {}", index + 1),
                             {std::string(Wallpapers::NAMES[index])},
                             std::to_string(index + 1)});
    Function accent{"next accent", {}, "a"};
    // One key serves the whole list, so it names each accent as its control.
    for (const auto& each : Preferences::ACCENTS)
        accent.controls.emplace_back(each.name);
    functions.push_back(std::move(accent));
    const auto control = [](SettingsControl::Kind kind) { return fmt::format("clock control {}", ordinal(kind)); };
    functions.push_back({"clock format", {control(FORMAT_24), control(FORMAT_12)}, "t"});
    functions.push_back({"seconds", {control(SECONDS)}, "s"});
    functions.push_back({"zone earlier", {control(ZONE_EARLIER)}, "-"});
    functions.push_back({"zone later", {control(ZONE_LATER)}, "+"});
    functions.push_back({"About Velmar", {"About"}, "v"});
    return functions;
}
