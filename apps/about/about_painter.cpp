#include "apps/about/about_painter.h"

#include <fmt/core.h>

#include "apps/about/gem_banner.h"
#include "lib/base/version.h"
#include "lib/gfx/theme.h"
#include "lib/ui/ui.h"

namespace {

constexpr int MARGIN = 24, LINE_H = 21, RADIUS = 10;
constexpr int CARD_TOP = 152, CARD_H = 196, CARD_GAP = 16;
constexpr int MEMORY_TOP = 364, MEMORY_H = 46, BAR_H = 4;
constexpr int CREDITS_TOP = 428, CREDIT_NAME_W = 84;
constexpr int NAME_LEFT = MARGIN + 124, NAME_W = 230;
constexpr int TOUR_W = 132, TOUR_H = 30;
constexpr std::string_view NAME = "Velmar";
// Of a text, for more of it than an ellipsis to show.
constexpr int LEAST_TEXT_ROOM = 40;
constexpr GemBanner BANNER{.height = 132, .gem_center = {MARGIN + 52, 62}, .gem_size = 46};

struct Card {
    std::string_view heading;
    Color dot;
    std::string_view parts[6];
};

constexpr Card MAIN_PARTS{
    "Written in C++",
    Theme::GREEN,
    {
        "Drawing, fonts, window manager",
        "Keyboard and mouse drivers",
        "Sound card driver and synthesizer",
        "PCI, the clock, the scheduler, files",
        "The wallpapers",
        "Every app, and this window",
    },
};

constexpr Card OTHER_PARTS{
    "The kernel layer",
    Theme::YELLOW,
    {
        "The entry from the boot loader",
        "The switch to 64-bit mode",
        "Paging on first access",
        "Interrupt entry points",
        "The system calls the runtime makes",
        "Port and memory access for all",
    },
};

struct Credit {
    std::string_view name, text;
};

constexpr Credit CREDITS[] = {
    {"GCC", "the C++ compiler that builds it"},        {"Tessarine", "runs the live code, with CRuby inside"},
    {"DejaVu", "the fonts, by the DejaVu fonts team"}, {"QEMU", "the machine it runs in"},
    {"glibc", "the C library under the runtime"},
};

Rect between_margins(const Canvas& canvas, int top, int height) {
    return Rect::at(MARGIN, top, canvas.w() - 2 * MARGIN, height);
}

// In a narrow window every text is cut short of the right margin with "…", and left out where hardly any of it fits.
int room_after(const Canvas& canvas, int left) {
    return canvas.w() - MARGIN - left;
}

void fit(Canvas& canvas, Point corner, std::string_view text, int room, Color color, FontId font) {
    if (room >= LEAST_TEXT_ROOM)
        UI::text_fit(canvas, corner, text, room, color, font);
}

void draw_banner(Canvas& canvas) {
    BANNER.draw(canvas);
    // A banner too narrow for the name in its own size shows it smaller before it cuts it.
    const int room = room_after(canvas, NAME_LEFT);
    const bool fits = Gfx::text_width(NAME, Gfx::HUGE) <= room;
    fit(canvas, {NAME_LEFT, fits ? 20 : 34}, NAME, room, Theme::TEXT, fits ? Gfx::HUGE : Gfx::TITLE);
    fit(canvas, {NAME_LEFT + 4, 88},
        fmt::format("Version {}   •   x86-64   •   an operating system in C++", Velmar::VERSION),
        room_after(canvas, NAME_LEFT + 4), Theme::DIM, Gfx::SMALL);
    if (const auto button = AboutPainter::tour_button(canvas.w()))
        canvas.button(*button, "Take the tour  (T)", {.primary = true});
}

void draw_card(Canvas& canvas, Rect box, const Card& card) {
    canvas.rrect(box, RADIUS, Theme::PANEL);
    canvas.circle(box.origin().moved(20, 24), 5, card.dot);
    const auto clip = canvas.clipped(box.inset(0, 0, 8, 0));
    fit(canvas, box.origin().moved(34, 15), card.heading, box.width() - 8 - 34, Theme::TEXT, Gfx::BOLD);
    for (int line = 0; line < count_of(card.parts); ++line)
        fit(canvas, box.origin().moved(20, 50 + line * LINE_H), card.parts[line], box.width() - 8 - 20, Theme::DIM,
            Gfx::SMALL);
}

void draw_credits(Canvas& canvas) {
    fit(canvas, {MARGIN, CREDITS_TOP}, "It stands on", room_after(canvas, MARGIN), Theme::TEXT, Gfx::BOLD);
    int y = CREDITS_TOP + 28;
    for (const Credit& credit : CREDITS) {
        fit(canvas, {MARGIN, y}, credit.name, CREDIT_NAME_W - 8, Theme::TEXT, Gfx::SMALL);
        fit(canvas, {MARGIN + CREDIT_NAME_W, y}, credit.text, room_after(canvas, MARGIN + CREDIT_NAME_W), Theme::DIM,
            Gfx::SMALL);
        y += LINE_H;
    }
}

} // namespace

std::optional<Rect> AboutPainter::tour_button(int client_width) {
    const Rect button = Rect::at(client_width - MARGIN - TOUR_W, 20, TOUR_W, TOUR_H);
    return button.left() > NAME_LEFT + NAME_W ? std::optional(button) : std::nullopt;
}

void AboutPainter::draw_page(Canvas& canvas) {
    canvas.clear(Theme::WINDOW);
    draw_banner(canvas);
    const Rect row = between_margins(canvas, CARD_TOP, CARD_H), first = row.left_strip((row.width() - CARD_GAP) / 2);
    draw_card(canvas, first, MAIN_PARTS);
    draw_card(canvas, first.moved(first.width() + CARD_GAP, 0), OTHER_PARTS);
    draw_credits(canvas);
}

void AboutPainter::draw_memory(Canvas& canvas, std::string_view line, const HW::MemoryStats& memory, int scroll) {
    const Rect panel = between_margins(canvas, MEMORY_TOP - scroll, MEMORY_H), track = panel.bottom_strip(BAR_H);
    // In a narrow window the line is longer than the panel, and smooth corners thicken when painted over themselves.
    canvas.fill(panel.inset(-MARGIN, 0), Theme::WINDOW);
    canvas.rrect(panel, RADIUS, Theme::FIELD);
    const int used_w = saturate<int>(track.width() * memory.used_bytes / std::max<int64_t>(memory.total_bytes, 1));
    canvas.rrect(track, BAR_H / 2, Theme::BORDER);
    canvas.rrect(track.left_strip(std::clamp(used_w, BAR_H, track.width())), BAR_H / 2, Theme::accent());
    canvas.text_center(panel.inset(0, 0, 0, BAR_H), UI::ellipsis(line, panel.width() - 16, Gfx::SMALL), Theme::TEXT,
                       Gfx::SMALL);
}

std::vector<App::LayoutBox> AboutPainter::boxes(Size client, int scroll) {
    using enum App::LayoutBox::Kind;
    // On the page, whose top the scroll moves above the window's.
    const Rect window = Rect::of(client).moved(0, scroll);
    const auto text = [&](Point corner, std::string_view shown, int room, FontId font) {
        const int width = std::min(Gfx::text_width(shown, font), room);
        return Rect::at(corner, {width, Gfx::line_height(font)}).intersection(window);
    };
    const int card_w = (client.width - 2 * MARGIN - CARD_GAP) / 2;
    std::vector<App::LayoutBox> boxes{
        {BAND, "banner", window.top_strip(BANNER.height).intersection(window)},
        {TEXT, "name", text({NAME_LEFT, 20}, NAME, client.width - MARGIN - NAME_LEFT, Gfx::HUGE)},
        {CONTROL, "tour", tour_button(client.width).value_or(Rect()).intersection(window)},
        {TEXT, "main card", Rect::at(MARGIN, CARD_TOP, card_w, CARD_H).intersection(window)},
        {TEXT, "other card", Rect::at(MARGIN + card_w + CARD_GAP, CARD_TOP, card_w, CARD_H).intersection(window)},
        {TEXT, "memory", Rect::at(MARGIN, MEMORY_TOP, client.width - 2 * MARGIN, MEMORY_H).intersection(window)},
    };
    for (int row = 0; row < count_of(CREDITS); ++row)
        boxes.push_back({TEXT, fmt::format("credit {}", row),
                         Rect::between(MARGIN, CREDITS_TOP + 28 + row * LINE_H, client.width - MARGIN,
                                       CREDITS_TOP + 28 + (row + 1) * LINE_H)
                             .intersection(window)});
    for (App::LayoutBox& box : boxes)
        box.rect = box.rect.moved(0, -scroll);
    return boxes;
}
