#include "apps/welcome/welcome_page.h"

#include "apps/about/gem_banner.h"
#include "lib/ui/ui.h"

using enum WelcomePage::Button;

namespace {

constexpr int MARGIN = 24, LINE_H = 21, HINT_H = 22;
constexpr int BUTTON_H = 34, BUTTON_GAP = 12, LABEL_PADDING = 8, TEXT_LEFT = MARGIN + 100;
constexpr int BUTTON_TWELFTHS[WelcomePage::BUTTON_COUNT] = {4, 3, 5};
constexpr GemBanner BANNER{.height = 108, .gem_center = {MARGIN + 40, 52}, .gem_size = 36};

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
    return Rect::of(client_).top_strip(std::clamp(rect(TOUR).top() - 8, 0, BANNER.height));
}

std::optional<Rect> WelcomePage::title() const {
    const Rect place =
        Rect::at(TEXT_LEFT, 26, Canvas::text_w("Welcome to Velmar", Gfx::TITLE), Canvas::font_h(Gfx::TITLE));
    return place.bottom() <= banner().bottom() ? std::optional(place.intersection(banner_clip())) : std::nullopt;
}

std::optional<Rect> WelcomePage::subtitle() const {
    const Rect place = Rect::at(TEXT_LEFT, 62, Canvas::text_w(SUBTITLE, Gfx::SMALL), Canvas::font_h(Gfx::SMALL));
    return place.bottom() <= banner().bottom() ? std::optional(place.intersection(banner_clip())) : std::nullopt;
}

Rect WelcomePage::paragraphs() const {
    return Rect::between(0, BANNER.height, client_.width, std::max(rect(TOUR).top() - 8, BANNER.height));
}

Rect WelcomePage::hint() const {
    return Rect::at(MARGIN, client_.height - MARGIN - 10, text_width(), Canvas::font_h(Gfx::SMALL));
}

Rect WelcomePage::banner_clip() const {
    return Rect::between(TEXT_LEFT, 0, client_.width - 8, BANNER.height);
}

void WelcomePage::draw(Canvas& canvas, const Look& look) const {
    canvas.clear(Theme::WINDOW);
    draw_banner(canvas);
    draw_paragraphs(canvas);
    draw_button(canvas, TOUR, "Take the tour", look);
    draw_button(canvas, LATER, "Not now", look);
    draw_button(canvas, STARTUP, look.opens_at_startup ? "Don’t show again" : "Show at startup", look);
    UI::text_fit(canvas, hint().origin(), HINT, hint().width(), Theme::FAINT, Gfx::SMALL);
}

int WelcomePage::text_width() const {
    return client_.width - 2 * MARGIN;
}

void WelcomePage::draw_banner(Canvas& canvas) const {
    const Rect strip = banner();
    if (strip.height() == BANNER.height) {
        BANNER.draw(canvas);
    } else if (!strip.empty()) {
        // Too low for the gem.
        canvas.grad(strip, Gfx::mix(Theme::accent(), Theme::FIELD, 0.72), Theme::FIELD);
        canvas.fill(strip.bottom_strip(1), Theme::BORDER);
    }
    const auto clip = canvas.clipped(banner_clip());
    if (title())
        canvas.text(TEXT_LEFT, 26, "Welcome to Velmar", Theme::TEXT, Gfx::TITLE);
    if (subtitle())
        canvas.text(TEXT_LEFT, 62, SUBTITLE, Theme::DIM, Gfx::SMALL);
}

void WelcomePage::draw_paragraphs(Canvas& canvas) const {
    const int below = draw_paragraph(canvas, BANNER.height + 18, ABOUT, Theme::TEXT);
    draw_paragraph(canvas, below + 12, OFFER, Theme::DIM);
}

// Only the lines that fit whole above the buttons are drawn.
int WelcomePage::draw_paragraph(Canvas& canvas, int top, std::string_view text, Color color) const {
    for (const std::string& line : UI::wrap_to(text, text_width())) {
        if (top + Canvas::font_h(Gfx::UI) <= paragraphs().bottom())
            canvas.text(MARGIN, top, line, color);
        top += LINE_H;
    }
    return top;
}

void WelcomePage::draw_button(Canvas& canvas, Button button, std::string_view label, const Look& look) const {
    const Rect box = rect(button);
    const auto clip = canvas.clipped(box.inset(-3));
    canvas.button(box, UI::ellipsis(label, box.width() - 2 * LABEL_PADDING),
                  {.hot = look.hot == button, .primary = button == TOUR});
    if (look.chosen == button)
        UI::focus_ring(canvas, box);
}
