/*
 * Paints the plasma first, then the gem and the message band over it. All motion follows from the
 * ticks since started_, not from the number of frames, so a slow machine shows fewer frames at the
 * same speed. The drawing and layout_boxes() both place the message with message_box() and
 * message_room(), so the reported box follows the same rule as the painted text.
 */
#include "apps/tour/tour_demo.h"

#include "lib/desktop/window.h"
#include "lib/platform/serial.h"

namespace {

constexpr std::string_view MESSAGE =
    "Every pixel of this window is computed by Velmar’s own code   •   "
    "The window manager, the drivers and the synthesizer are written the same way   •   ";
constexpr int MESSAGE_PIXELS_PER_TICK = 2;
constexpr Color BAND = 0xB0101018, GEM_HALO = 0x58101018;
constexpr int SMALLEST_GEM = 12;

// The gem's corners, from its centre, in thousandths of its size.
constexpr int GEM_SCALE = 1000;
constexpr Point TOP_LEFT{-550, -550}, TOP_RIGHT{550, -550}, TIP{0, 950};
constexpr Point GIRDLE[] = {{-1000, -120}, {-350, -120}, {350, -120}, {1000, -120}};

struct Facet {
    Point a, b, c;
    Color color;
};

// clang-format off
constexpr Facet FACETS[] = {
    {GIRDLE[0], TOP_LEFT,  GIRDLE[1], 0xFFFF5C8A},
    {TOP_LEFT,  TOP_RIGHT, GIRDLE[1], 0xFFFF2E63},
    {GIRDLE[1], TOP_RIGHT, GIRDLE[2], 0xFFE0144A},
    {TOP_RIGHT, GIRDLE[3], GIRDLE[2], 0xFFB00C3A},
    {GIRDLE[0], GIRDLE[1], TIP,       0xFFD41A4C},
    {GIRDLE[1], GIRDLE[2], TIP,       0xFFA50F37},
    {GIRDLE[2], GIRDLE[3], TIP,       0xFF7A0828},
};
// clang-format on

} // namespace

TourDemo::TourDemo() : message_w_(Gfx::text_width(MESSAGE, Gfx::TITLE)) {}

void TourDemo::draw(Canvas& canvas) {
    const Ticks now = Port::ticks(), time = now - started_;
    // std::exchange stores this frame's time and gives back the last one's, so cell_ learns the
    // ticks between them before its size is used below.
    cell_.count_frame(now - std::exchange(last_frame_, now));
    ++frames_;
    plasma_.draw(canvas, cell_.size(), time);
    draw_ruby(canvas, time);
    draw_message(canvas, time);
}

void TourDemo::closed() {
    // At least one tick, so that closing in the tick of opening does not divide by zero.
    const Ticks ticks = std::max<Ticks>(Port::ticks() - started_, 1);
    Serial::log("demo: {} frames a second, cells of {} pixels", frames_ * TICKS_PER_SECOND / ticks, cell_.size());
}

std::vector<App::LayoutBox> TourDemo::layout_boxes() const {
    using enum LayoutBox::Kind;
    const Rect band = client_rect().bottom_strip(BAND_H);
    std::vector<LayoutBox> boxes{{BAND, "plasma", client_rect().inset(0, 0, 0, BAND_H)}, {BAND, "message band", band}};
    // The band's ends cut the message as it scrolls through.
    if (const Rect shown = message_box(band, Port::ticks() - started_).intersection(message_room(band)); !shown.empty())
        boxes.push_back({.kind = TEXT,
                         .name = "message",
                         .rect = shown,
                         .text = std::string(MESSAGE),
                         .font = Gfx::TITLE,
                         .cut = LayoutBox::Cut::CLIPPED});
    return boxes;
}

// The message scrolls in from the left of the window's resize grip, so that the grip is never drawn over it.
Rect TourDemo::message_room(Rect band) {
    return Rect::between(band.left(), band.top(), Window::grip_mark_in({band.right(), band.bottom()}).left(),
                         band.bottom());
}

Rect TourDemo::message_box(Rect band, Ticks time) const {
    const Rect room = message_room(band);
    // One round is the message's width plus the room's: 1000 and 460 pixels make 1460, or 730
    // ticks. At 0 the message stands just past the room's right edge.
    const auto scrolled = static_cast<int>(MESSAGE_PIXELS_PER_TICK * time % (message_w_ + room.width()));
    return Rect::at(room.right() - scrolled, band.top() + 7, message_w_, Gfx::line_height(Gfx::TITLE));
}

void TourDemo::draw_ruby(Canvas& canvas, Ticks time) const {
    const Rect stage = canvas.bounds().inset(0, 0, 0, BAND_H);
    // A stage of 480 by 230 gives 230 * 3 / 10 = 69. A shorter side below 40 gives less than 12,
    // and no gem is drawn.
    const int size = std::min(stage.width(), stage.height()) * 3 / 10;
    if (size < SMALLEST_GEM)
        return;
    // Rounding down keeps the steps even; rounding toward zero would hold the gem longer at the
    // middle. At size 69 a sine of 127 gives 6, and -127 gives -7.
    const Point center = stage.center().moved(0, floor_div(plasma_.sine(2 * time) * size, 1400));
    // Seen from the front, a turn squeezes the gem through nothing and out again mirrored.
    const int squeeze = plasma_.sine(3 * time / 2 + Plasma::TURN / 4);
    const auto place = [&](Point corner) {
        // For x = 1000 and size 69, a squeeze of 127 gives 69, 0 gives 0 and -127 gives -69. The
        // mirrored facets reach canvas.tri with their corners in the opposite turning order.
        return center.moved(floor_div(corner.x * size * squeeze, GEM_SCALE * Plasma::AMPLITUDE),
                            floor_div(corner.y * size, GEM_SCALE));
    };
    canvas.circle(center.moved(0, size / 10), size * 13 / 10, GEM_HALO);
    for (const Facet& facet : FACETS)
        canvas.tri(place(facet.a), place(facet.b), place(facet.c), facet.color);
}

void TourDemo::draw_message(Canvas& canvas, Ticks time) const {
    const Rect band = canvas.bounds().bottom_strip(BAND_H);
    // Filled before the clip is set, so the band also runs under the resize grip, where the text
    // may not go.
    canvas.fill(band, BAND);
    const auto clip = canvas.clipped(message_room(band));
    canvas.text(message_box(band, time).origin(), MESSAGE, Gfx::WHITE, Gfx::TITLE);
}
