/*
 * Works out every position from the client size alone and draws from the same answers. The buttons
 * are the anchor: they are measured up from the bottom edge, and the banner and paragraphs get
 * what is left above them. Labels depend on button widths, keys() on whether labels are cut, and
 * the hint on keys(); this chain must stay one-way, or the methods would call each other without
 * end.
 */
#include "apps/welcome/welcome_page.h"

#include "apps/about/gem_banner.h"
#include "lib/desktop/keys_button.h"
#include "lib/ui/ui.h"

using enum WelcomePage::Button;

namespace {

constexpr int MARGIN = 24, LINE_H = 21, HINT_H = 22;
constexpr int BUTTON_H = 34, BUTTON_GAP = 12, LABEL_PADDING = 8, NARROW_BUTTON_W = 48, TEXT_LEFT = MARGIN + 100;
// Shares of the room in the order of Button; they add up to 12, so the row fills the text width
// but for rounding.
constexpr int BUTTON_TWELFTHS[WelcomePage::BUTTON_COUNT] = {4, 3, 5};
constexpr int TITLE_TOP = 26, SUBTITLE_TOP = 62, LOW_BANNER_GAP = 6;
constexpr GemBanner BANNER{.height = WelcomePage::BANNER_H, .gem_center = {MARGIN + 40, 52}, .gem_size = 36};

constexpr std::string_view SUBTITLE = "An operating system that you can program live in Ruby";
constexpr std::string_view ABOUT = "The kernel, the drivers, the window manager and every app are written in C++. "
                                   "Tessarine, an interpreter in the same image, runs the Ruby that you type.";
constexpr std::string_view OFFER = "The tour takes about a minute. It opens a few apps, types a little Ruby and plays "
                                   "a tune. Any key or click of yours ends it.";
constexpr std::string_view HINT = "← → choose, Enter presses   •   Esc closes   •   later: the start menu has Welcome";

} // namespace

Rect WelcomePage::rect(Button button) const {
    const int room = text_width() - (BUTTON_COUNT - 1) * BUTTON_GAP;
    const auto width_of = [room](int index) { return room * BUTTON_TWELFTHS[index] / 12; };
    int left = MARGIN;
    // Sums the rounded widths, so that the gaps stay exact. For a client 560 wide the room is 488,
    // the widths are 162, 122 and 203, and the left edges 24, 198 and 332.
    for (int before = 0; before < ordinal(button); ++before)
        left += width_of(before) + BUTTON_GAP;
    return Rect::at(left, client_.height - MARGIN - HINT_H - BUTTON_H, width_of(ordinal(button)), BUTTON_H);
}

std::optional<WelcomePage::Button> WelcomePage::button_at(Point point) const {
    for (const Button button : {TOUR, LATER, STARTUP})
        if (rect(button).contains(point))
            return button;
    return std::nullopt;
}

Rect WelcomePage::banner() const {
    // The buttons' top is the client height less 80, so the banner is full from a height of 196
    // on. At 150 it is 62 high, and at 88 or less it is gone.
    return Rect::of(client_).top_strip(std::clamp(rect(TOUR).top() - 8, 0, BANNER_H));
}

std::vector<WelcomePage::Line> WelcomePage::banner_lines() const {
    constexpr std::string_view TITLE = "Welcome to Velmar";
    const int title_h = Canvas::font_h(Gfx::TITLE), subtitle_h = Canvas::font_h(Gfx::SMALL);
    const auto line = [](std::string text, Point at, FontId font, Color color) {
        // The text has to be measured before the next statement moves it away.
        const Rect box = Rect::at(at, {Canvas::text_w(text, font), Canvas::font_h(font)});
        return Line{std::move(text), box, font, color};
    };
    if (full_banner()) {
        const int room = banner_clip().width();
        return {line(UI::ellipsis(TITLE, room, Gfx::TITLE), {TEXT_LEFT, TITLE_TOP}, Gfx::TITLE, Theme::TEXT),
                line(UI::ellipsis(SUBTITLE, room, Gfx::SMALL), {TEXT_LEFT, SUBTITLE_TOP}, Gfx::SMALL, Theme::DIM)};
    }
    const Rect strip = banner().inset(MARGIN, 0, 8, 0);
    // Two gaps are for the space above and below. With fonts 20 and 14 high both texts need 20 + 6
    // + 14 + 12 = 52, and the title alone needs 32; below that nothing is shown.
    const bool both = title_h + LOW_BANNER_GAP + subtitle_h + 2 * LOW_BANNER_GAP <= strip.height();
    if (!both && title_h + 2 * LOW_BANNER_GAP > strip.height())
        return {};
    const int top = strip.centered({0, both ? title_h + LOW_BANNER_GAP + subtitle_h : title_h}).top();
    std::vector<Line> lines{
        line(UI::ellipsis(TITLE, strip.width(), Gfx::TITLE), {MARGIN, top}, Gfx::TITLE, Theme::TEXT)};
    if (both)
        lines.push_back(line(UI::ellipsis(SUBTITLE, strip.width(), Gfx::SMALL),
                             {MARGIN, top + title_h + LOW_BANNER_GAP}, Gfx::SMALL, Theme::DIM));
    return lines;
}

Rect WelcomePage::paragraphs() const {
    // In a low window the max makes this an empty box at BANNER_H instead of one turned upside
    // down, and no line then fits.
    return Rect::between(0, BANNER_H, client_.width, std::max(rect(TOUR).top() - 8, BANNER_H));
}

Rect WelcomePage::hint() const {
    const int keys_w = keys() ? KeysButton::width() + BUTTON_GAP : 0;
    return Rect::at(MARGIN, client_.height - MARGIN - 10, text_width() - keys_w, Canvas::font_h(Gfx::SMALL));
}

std::optional<Rect> WelcomePage::keys() const {
    // Tries both wordings of the startup label, so that the keys button does not come and go when
    // the preference changes.
    const bool cut = std::ranges::any_of(std::initializer_list<bool>{false, true}, [&](bool opens_at_startup) {
        return std::ranges::any_of(std::initializer_list<Button>{TOUR, LATER, STARTUP}, [&](Button button) {
            return label(button, opens_at_startup).ends_with(UI::ELLIPSIS);
        });
    });
    if (!cut)
        return std::nullopt;
    const int height = Canvas::font_h(Gfx::SMALL) + 6;
    // Three pixels above the hint and six taller than its font, so the hint's text stands level
    // with the middle of the button.
    return Rect::at(MARGIN + text_width() - KeysButton::width(), client_.height - MARGIN - 13, KeysButton::width(),
                    height);
}

Rect WelcomePage::banner_clip() const {
    // The full banner's texts start to the right of the gem; without a gem they may start at the
    // margin.
    return Rect::between(full_banner() ? TEXT_LEFT : MARGIN, 0, client_.width - 8, banner().bottom());
}

void WelcomePage::draw(Canvas& canvas, const Look& look) const {
    canvas.clear(Theme::WINDOW);
    draw_banner(canvas);
    for (const Line& line : paragraph_lines())
        canvas.text(line.box.origin(), line.text, line.color, line.font);
    for (const Button button : {TOUR, LATER, STARTUP})
        draw_button(canvas, button, label(button, look.opens_at_startup), look);
    canvas.text(hint().origin(), hint_text(), Theme::FAINT, Gfx::SMALL);
}

std::string WelcomePage::label(Button button, bool opens_at_startup) const {
    // Indexed by the ordinal of Button, so the order must follow the enum.
    const std::string_view labels[] = {"Take the tour", "Not now",
                                       opens_at_startup ? "Don’t show again" : "Show at startup"};
    // A button too narrow for more than a letter of its label keeps less room at its sides.
    const int width = rect(button).width(), padding = width < NARROW_BUTTON_W ? LABEL_PADDING / 2 : LABEL_PADDING;
    // A button 40 wide leaves its label 40 - 8 = 32 pixels; with the usual padding it would be 24.
    return UI::ellipsis(labels[ordinal(button)], width - 2 * padding);
}

std::string WelcomePage::hint_text() const {
    return UI::ellipsis(HINT, hint().width(), Gfx::SMALL);
}

int WelcomePage::text_width() const {
    return client_.width - 2 * MARGIN;
}

void WelcomePage::draw_banner(Canvas& canvas) const {
    const Rect strip = banner();
    if (full_banner()) {
        BANNER.draw(canvas);
    } else if (!strip.empty()) {
        // Too low for the gem.
        canvas.grad(strip, Gfx::mix(Theme::accent(), Theme::FIELD, 0.72), Theme::FIELD);
        canvas.fill(strip.bottom_strip(1), Theme::BORDER);
    }
    // Set only after the background is drawn, since the clip would cut that off at the left as
    // well.
    const auto clip = canvas.clipped(banner_clip());
    for (const Line& line : banner_lines())
        canvas.text(line.box.origin(), line.text, line.color, line.font);
}

std::vector<WelcomePage::Line> WelcomePage::paragraph_lines() const {
    std::vector<Line> lines;
    // The second paragraph starts below all wrapped lines of the first, even those left out. If
    // the first wraps to three lines, it ends at 126 + 63 = 189 and the second starts at 201.
    const int below = add_paragraph(lines, BANNER_H + 18, ABOUT, Theme::TEXT);
    add_paragraph(lines, below + 12, OFFER, Theme::DIM);
    return lines;
}

// Only the lines that fit whole above the buttons are kept, and the last of a paragraph cut short ends in an
// ellipsis.
int WelcomePage::add_paragraph(std::vector<Line>& lines, int top, std::string_view text, Color color) const {
    const std::vector<std::string> wrapped = UI::wrap_to(text, text_width());
    for (size_t index = 0; index < wrapped.size(); ++index, top += LINE_H) {
        const Rect box = Rect::at(MARGIN, top, text_width(), Canvas::font_h(Gfx::UI));
        if (box.bottom() > paragraphs().bottom())
            continue;
        const Rect next = box.moved(0, LINE_H);
        // True for the last line that fits when more follow. With a font 16 high and a bottom of
        // 200, lines at 126, 147 and 168 fit, the one at 189 does not, and the third is cut.
        const bool cut = index + 1 < wrapped.size() && next.bottom() > paragraphs().bottom();
        // The next line is joined on to make the text too wide, which makes ellipsis() fill the
        // row and end it in "…".
        std::string shown =
            cut ? UI::ellipsis(wrapped[index] + " " + wrapped[index + 1], text_width()) : wrapped[index];
        lines.push_back({shown, box.with_width(Canvas::text_w(shown)), Gfx::UI, color});
    }
    return top;
}

void WelcomePage::draw_button(Canvas& canvas, Button button, std::string_view label, const Look& look) const {
    const Rect box = rect(button);
    // Three pixels wider on each side to leave room for the focus ring; with gaps of 12,
    // neighbouring clips do not meet.
    const auto clip = canvas.clipped(box.inset(-3));
    // An empty hot equals no button, so nothing is lit when the pointer is elsewhere.
    canvas.button(box, label, {.hot = look.hot == button, .primary = button == TOUR});
    if (look.chosen == button)
        UI::focus_ring(canvas, box);
}
