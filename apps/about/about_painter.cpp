/*
 * Lays out and paints a page with fixed heights and with widths that follow the window. page_texts
 * is the one source of the page's texts: draw_page paints them and boxes reports them, so both
 * agree on place, cut and font. Both work in page coordinates, where the scroll plays no part;
 * boxes takes the scroll off as it stores each part. The memory panel is painted straight onto the
 * window, so draw_memory takes the scroll itself.
 */
#include "apps/about/about_painter.h"

#include <fmt/core.h>

#include "apps/about/gem_banner.h"
#include "lib/base/version.h"
#include "lib/desktop/keys_button.h"
#include "lib/gfx/theme.h"
#include "lib/ui/ui.h"

namespace {

constexpr int MARGIN = 24, LINE_H = 21, RADIUS = 10;
// The heights depend on one another: the cards end at 152 + 196 = 348, the memory panel runs from
// 364 to 410 and the credits begin at 428. Moving one means moving those below it and checking
// PAGE_H.
constexpr int CARD_TOP = 152, CARD_H = 196, CARD_GAP = 16;
constexpr int MEMORY_TOP = 364, MEMORY_H = 46, BAR_H = 4;
constexpr int CREDITS_TOP = 428, CREDIT_NAME_W = 84;
// The name starts at 148 and is given room up to 378, the edge that tour_button must stay clear
// of.
constexpr int NAME_LEFT = MARGIN + 124, NAME_W = 230;
constexpr int TOUR_W = 132, TOUR_H = 30;
constexpr std::string_view NAME = "Velmar";
// Of a text, for more of it than an ellipsis to show.
constexpr int LEAST_TEXT_ROOM = 40;
constexpr GemBanner BANNER{.height = 132, .gem_center = {MARGIN + 52, 62}, .gem_size = 46};

// The lines start 50 below the card's top and are 21 apart, so six of them end at 50 + 6 * 21 =
// 176, inside the card's 196. A seventh would run over its foot.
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

// The page has room for these five rows: the last starts at 428 + 28 + 4 * 21 = 540, and PAGE_H is
// 580. The index of a row goes into the names of its boxes.
constexpr Credit CREDITS[] = {
    {"GCC", "the C++ compiler that builds it"},        {"Tessarine", "runs the live code, with CRuby inside"},
    {"DejaVu", "the fonts, by the DejaVu fonts team"}, {"QEMU", "the machine it runs in"},
    {"glibc", "the C library under the runtime"},
};

// In a narrow window every text is cut short of the right margin with "…", and left out where hardly any of it fits.
int room_after(int width, int left) {
    return width - MARGIN - left;
}

// Two cards and the gap fill the space between the margins. At width 560 each is (560 - 48 - 16) /
// 2 = 248 wide; they start at 24 and 288, and the second ends at 536, one margin from the edge.
Rect card_box(int width, int column) {
    const int card_w = (width - 2 * MARGIN - CARD_GAP) / 2;
    return Rect::at(MARGIN + column * (card_w + CARD_GAP), CARD_TOP, card_w, CARD_H);
}

// Each text of the page as it is drawn, cut to its room, on a page of the window's width.
struct PageText {
    std::string name;
    Point corner;
    std::string text;
    Color color;
    FontId font;

    // Measured from the text after it was cut, so the box covers what is painted and not all the
    // room it was offered.
    Rect box() const { return Rect::at(corner, {Gfx::text_width(text, font), Gfx::line_height(font)}); }
};

std::vector<PageText> page_texts(int width) {
    std::vector<PageText> texts;
    // The room is checked before the text is cut. A text with less than 40 pixels never enters the
    // list, so it is missing from the painted page and from the boxes alike.
    const auto add = [&](std::string name, Point corner, std::string_view text, int room, Color color, FontId font) {
        if (room >= LEAST_TEXT_ROOM)
            texts.push_back({std::move(name), corner, UI::ellipsis(text, room, font), color, font});
    };
    // A banner too narrow for the name in its own size shows it smaller before it cuts it.
    const int room = room_after(width, NAME_LEFT);
    const bool fits = Gfx::text_width(NAME, Gfx::HUGE) <= room;
    // The smaller font starts 14 pixels lower, because the corner is the top of the text and not
    // its baseline or middle.
    add("name", {NAME_LEFT, fits ? 20 : 34}, NAME, room, Theme::TEXT, fits ? Gfx::HUGE : Gfx::TITLE);
    add("version", {NAME_LEFT + 4, 88},
        fmt::format("Version {}   •   x86-64   •   an operating system in C++", Velmar::VERSION),
        room_after(width, NAME_LEFT + 4), Theme::DIM, Gfx::SMALL);
    for (int column = 0; column < 2; ++column) {
        const Rect box = card_box(width, column);
        const Card& card = column == 0 ? MAIN_PARTS : OTHER_PARTS;
        // The heading starts 34 pixels in, clear of the dot, which ends at 20 + 5 = 25, and leaves
        // 8 free at the right. In a card 248 wide that gives it 206 pixels.
        add(std::string(card.heading), box.origin().moved(34, 15), card.heading, box.width() - 8 - 34, Theme::TEXT,
            Gfx::BOLD);
        for (int line = 0; line < count_of(card.parts); ++line)
            add(std::string(card.parts[line]), box.origin().moved(20, 50 + line * LINE_H), card.parts[line],
                box.width() - 8 - 20, Theme::DIM, Gfx::SMALL);
    }
    add("credits", {MARGIN, CREDITS_TOP}, "It stands on", room_after(width, MARGIN), Theme::TEXT, Gfx::BOLD);
    for (int row = 0; row < count_of(CREDITS); ++row) {
        const int y = CREDITS_TOP + 28 + row * LINE_H;
        // The name's column has a fixed width, so its room is 76 pixels in any window. The
        // credit's text beside it depends on the width and can be left out while the name stays.
        add(fmt::format("credit {} name", row), {MARGIN, y}, CREDITS[row].name, CREDIT_NAME_W - 8, Theme::TEXT,
            Gfx::SMALL);
        add(fmt::format("credit {}", row), {MARGIN + CREDIT_NAME_W, y}, CREDITS[row].text,
            room_after(width, MARGIN + CREDIT_NAME_W), Theme::DIM, Gfx::SMALL);
    }
    return texts;
}

constexpr std::string_view TOUR_LABEL = "Take the tour  (T)";

// The dot's centre is 24 below the card's top, to sit beside the heading that draw_page paints
// later.
void draw_card(Canvas& canvas, Rect box, Color dot) {
    canvas.rrect(box, RADIUS, Theme::PANEL);
    canvas.circle(box.origin().moved(20, 24), 5, dot);
}

// With a scroll of 0 this gives the panel in page coordinates, which boxes needs; draw_memory
// passes the real scroll to get window coordinates.
Rect memory_panel(int width, int scroll) {
    return Rect::at(MARGIN, MEMORY_TOP - scroll, width - 2 * MARGIN, MEMORY_H);
}

} // namespace

std::optional<Rect> AboutPainter::tour_button(int client_width) {
    // The left edge is the width less 156 and has to lie beyond 378, so the button exists from a
    // width of 535 on. At 560 its left edge is 404.
    const Rect button = Rect::at(client_width - MARGIN - TOUR_W, 20, TOUR_W, TOUR_H);
    return button.left() > NAME_LEFT + NAME_W ? std::optional(button) : std::nullopt;
}

std::optional<Rect> AboutPainter::keys_button(Size client, int scroll) {
    constexpr int TOP = 8, RIGHT = 14, HEIGHT = 24;
    // The tour button's top is 20, so it keeps this button away up to a scroll of 20; at 21 its
    // first row has left the window and this one appears. In a window too narrow for the tour
    // button, this one is there at every scroll.
    if (const auto tour = tour_button(client.width); tour && tour->top() >= scroll)
        return std::nullopt;
    return Rect::at(client.width - RIGHT - KeysButton::width(), TOP, KeysButton::width(), HEIGHT);
}

void AboutPainter::draw_page(Canvas& canvas) {
    // The background and the banner go first, since the name, the version and the tour button lie
    // on the banner. The memory panel's place stays empty here; draw_memory fills it.
    canvas.clear(Theme::WINDOW);
    BANNER.draw(canvas);
    if (const auto button = AboutPainter::tour_button(canvas.w()))
        canvas.button(*button, TOUR_LABEL, {.primary = true});
    draw_card(canvas, card_box(canvas.w(), 0), MAIN_PARTS.dot);
    draw_card(canvas, card_box(canvas.w(), 1), OTHER_PARTS.dot);
    for (const PageText& text : page_texts(canvas.w()))
        canvas.text(text.corner, text.text, text.color, text.font);
}

void AboutPainter::draw_memory(Canvas& canvas, std::string_view line, const HW::MemoryStats& memory, int scroll) {
    // The track is the bottom strip of the panel, so both move together with the scroll.
    const Rect panel = memory_panel(canvas.w(), scroll), track = panel.bottom_strip(BAR_H);
    // In a narrow window the line is longer than the panel, and smooth corners thicken when painted over themselves.
    canvas.fill(panel.inset(-MARGIN, 0), Theme::WINDOW);
    canvas.rrect(panel, RADIUS, Theme::FIELD);
    // Multiplying before dividing keeps the fraction: a track 512 wide with 256 of 1024 bytes used
    // gives 128. The lower bound of 1 avoids a division by zero when the total is 0.
    const int used_w = saturate<int>(track.width() * memory.used_bytes / std::max<int64_t>(memory.total_bytes, 1));
    canvas.rrect(track, BAR_H / 2, Theme::BORDER);
    // The used part is at least as long as it is high, which leaves room for its rounded ends when
    // hardly any memory is used, and it never passes the end of the track.
    canvas.rrect(track.left_strip(std::clamp(used_w, BAR_H, track.width())), BAR_H / 2, Theme::accent());
    canvas.text_center(panel.inset(0, 0, 0, BAR_H), AboutPainter::shown_memory(line, canvas.w()), Theme::TEXT,
                       Gfx::SMALL);
}

std::string AboutPainter::shown_memory(std::string_view line, int client_width) {
    // Leaves 16 pixels of the panel's width free, 8 on each side of the centred line. Drawing and
    // boxes both cut the line here, so the reported text is the painted one.
    return UI::ellipsis(line, memory_panel(client_width, 0).width() - 16, Gfx::SMALL);
}

std::vector<App::LayoutBox> AboutPainter::boxes(Size client, int scroll, std::string_view memory) {
    using enum App::LayoutBox::Kind;
    // On the page, whose top the scroll moves above the window's. A text that the scrolled window's edge crosses is
    // not told: the rest of it is a scroll away.
    const Rect window = Rect::of(client).moved(0, scroll);
    std::vector<App::LayoutBox> boxes{{BAND, "banner", window.top_strip(BANNER.height).intersection(window)}};
    const std::optional<Rect> keys = keys_button(client, scroll);
    // Takes boxes in page coordinates and stores them in window coordinates. The button of keys is
    // already in window coordinates, so a box is moved before the two are compared.
    const auto add = [&](App::LayoutBox::Kind kind, std::string name, Rect box, std::string text, FontId font) {
        // Nor is one under the button of keys.
        if (window.contains(box) && !(keys && keys->intersects(box.moved(0, -scroll))))
            boxes.push_back({.kind = kind,
                             .name = std::move(name),
                             .rect = box.moved(0, -scroll),
                             .text = std::move(text),
                             .font = font});
    };
    if (const auto button = tour_button(client.width))
        add(CONTROL, "tour", *button, std::string(TOUR_LABEL), Gfx::UI);
    for (PageText& text : page_texts(client.width))
        add(TEXT, text.name, text.box(), text.text, text.font);
    const std::string shown = shown_memory(memory, client.width);
    // Leaves out the bar at the foot and centres the line in the rest, as draw_memory does. A
    // change to one of them has to be made in the other.
    const Rect line = memory_panel(client.width, 0).inset(0, 0, 0, BAR_H);
    add(TEXT, "memory", line.centered({Gfx::text_width(shown, Gfx::SMALL), Gfx::line_height(Gfx::SMALL)}), shown,
        Gfx::SMALL);
    boxes.front().rect = boxes.front().rect.moved(0, -scroll);
    return boxes;
}
