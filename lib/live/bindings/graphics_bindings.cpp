#include "lib/gfx/theme.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/bindings/conversions.h"

using Tessarine::Class, Tessarine::Keywords, Tessarine::Module, Tessarine::Printable;

namespace {

// What `canvas.px` answers: the canvas's own pixels, row by row.
struct Pixels {
    std::shared_ptr<Canvas> canvas;

    int size() const { return canvas->w() * canvas->h(); }

    Color& at(int64_t index) const {
        if (index < -size() || index >= size())
            throw IndexError("index {} outside of {} pixels", index, size());
        return canvas->px()[index < 0 ? index + size() : index];
    }
};

// Picks the overload that takes bare numbers.
template <typename... Parameters>
constexpr auto with(void (Canvas::*method)(Parameters...)) {
    return method;
}

int text(Canvas& canvas, int x, int y, const Printable& shown, Color color, AnyFont font) {
    return canvas.text(x, y, shown.text, color, font.value_or(Gfx::UI));
}

int text_center(Canvas& canvas, int x, int y, int w, int h, const Printable& shown, Color color, AnyFont font) {
    return canvas.text_center(x, y, w, h, shown.text, color, font.value_or(Gfx::UI));
}

void grad(Canvas& canvas, int x, int y, int w, int h, Color from, Color to, Keywords options) {
    options.allow({"horizontal"});
    canvas.grad(x, y, w, h, from, to, {.horizontal = options.get("horizontal", false)});
}

int button(Canvas& canvas, int x, int y, int w, int h, const Printable& label, Keywords options) {
    options.allow({"hot", "primary"});
    return canvas.button(x, y, w, h, label.text, {options.get("hot", false), options.get("primary", false)});
}

void blit(Canvas& canvas, const Canvas& source, int x, int y, Keywords options) {
    options.allow({"sx", "sy", "w", "h", "alpha", "per_pixel"});
    canvas.blit(source, x, y,
                {options.get("sx", 0), options.get("sy", 0), options.get("w", source.w()), options.get("h", source.h()),
                 options.get("alpha", 255), options.get("per_pixel", false)});
}

void blit_part(Canvas& canvas, const Canvas& source, int x, int y, int sx, int sy, int w, int h, int alpha,
               bool per_pixel) {
    canvas.blit(source, x, y, {sx, sy, w, h, alpha, per_pixel});
}

void blit_round(Canvas& canvas, const Canvas& source, int x, int y, int radius, int which) {
    canvas.blit_round(source, x, y, radius, RoundCorners{which & static_cast<int>(RoundCorners::ALL)});
}

void bind_canvas() {
    Class<Canvas>("Canvas")
        .weigh([](const Canvas& canvas) { return canvas.px().size_bytes(); })
        .def_self("new", [](int w, int h,
                            std::optional<Color> fill) { return std::make_shared<Canvas>(w, h, fill.value_or(0)); })
        .def("inspect", [](const Canvas& canvas) { return fmt::format("#<Canvas {}x{}>", canvas.w(), canvas.h()); })
        .def<&Canvas::w>("w")
        .def<&Canvas::h>("h")
        .def("px", [](std::shared_ptr<Canvas> canvas) { return Pixels{std::move(canvas)}; })
        .def<with<int, int, int, int>(&Canvas::clip)>("clip")
        .def<&Canvas::noclip>("noclip")
        .def<&Canvas::inside_clip>("inside_clip?")
        .def<&Canvas::get>("get")
        .def("plot", [](Canvas& c, int x, int y, Color color,
                        std::optional<int> coverage) { c.plot(x, y, color, coverage.value_or(255)); })
        .def<&Canvas::pixel>("pixel")
        .def<&Canvas::clear>("clear")
        .def<with<int, int, int, int, Color>(&Canvas::fill)>("fill")
        .def<&grad>("grad")
        .def<with<int, int, int, int, int, Color>(&Canvas::rrect)>("rrect")
        .def<with<int, int, int, int, int, Color>(&Canvas::rrect_line)>("rrect_line")
        .def<with<int, int, int, Color>(&Canvas::circle)>("circle")
        .def<with<int, int, int, int, int, int, int>(&Canvas::shadow)>("shadow")
        .def<with<int, int, int, int, Color>(&Canvas::line)>("line")
        .def<with<int, int, int, int, int, int, Color>(&Canvas::tri)>("tri")
        .def<&text>("text")
        .def<&text_center>("text_center")
        .def("text_w", [](Canvas&, const Printable& shown,
                          AnyFont font) { return Canvas::text_w(shown.text, font.value_or(Gfx::UI)); })
        .def("font_h", [](Canvas&, AnyFont font) { return Canvas::font_h(font.value_or(Gfx::UI)); })
        .def<&button>("button")
        .def<with<const Canvas&, int, int>(&Canvas::draw)>("draw")
        .def<with<const Canvas&, int, int>(&Canvas::draw_alpha)>("draw_alpha")
        .def<with<const Canvas&, int, int, int, int>(&Canvas::copy_area)>("copy_area")
        .def<with<const Canvas&, int, int, int, int, int>(&Canvas::copy_area_round)>("copy_area_round")
        .def<&blit>("blit")
        .def<&blit_part>("blit_part")
        .def<&blit_round>("blit_round")
        .def<with<const Canvas&, int, int, int, int>(&Canvas::scale)>("scale")
        .def<&Canvas::blur>("blur");

    Class<Pixels>("Pixels")
        .def("inspect", [](const Pixels& pixels) { return fmt::format("#<Pixels {}>", pixels.size()); })
        .def<&Pixels::size>("size")
        .def<&Pixels::size>("length")
        .def<&Pixels::at>("[]")
        .def("[]=", [](const Pixels& pixels, int64_t index, Color color) { pixels.at(index) = color; })
        .def("to_a", [](const Pixels& all) { return std::vector(all.canvas->px().begin(), all.canvas->px().end()); });
}

void bind_gfx() {
    Module("Gfx")
        .constant("UI", Gfx::UI)
        .constant("BOLD", Gfx::BOLD)
        .constant("MONO", Gfx::MONO)
        .constant("SMALL", Gfx::SMALL)
        .constant("TITLE", Gfx::TITLE)
        .constant("HUGE", Gfx::HUGE)
        .constant("CLOCK_TIME", Gfx::CLOCK_TIME)
        .constant("CLOCK_DATE", Gfx::CLOCK_DATE)
        .def("rgb", [](int r, int g, int b, std::optional<int> a) { return Gfx::rgb(r, g, b, a.value_or(255)); })
        .def<&Gfx::alpha>("alpha")
        .def<&Gfx::over>("over")
        .def<&Gfx::blend>("blend")
        .def<&Gfx::mix>("mix")
        .def<&Gfx::mix256>("mix256")
        .def<&Gfx::lerp>("lerp")
        .def("nearest_inner",
             [](Number px, Number py, Number x, Number y, Number w, Number h, Number radius) {
                 const auto [nearest_x, nearest_y] = Gfx::nearest_inner(px, py, {x, y, w, h, radius});
                 return std::vector{nearest_x, nearest_y};
             })
        .def("coverage",
             [](Number px, Number py, Number x, Number y, Number w, Number h, Number radius) {
                 return Gfx::coverage(px, py, {x, y, w, h, radius});
             })
        .def("text_width",
             [](const Printable& shown, AnyFont font) { return Gfx::text_width(shown.text, font.value_or(Gfx::UI)); })
        .def<&Gfx::mobile>("mobile?")
        .def("mobile=", [](bool enabled) { return Gfx::set_mobile(enabled), Gfx::mobile(); });
}

void bind_theme() {
    Module("Theme")
        .constant("WINDOW", Theme::WINDOW)
        .constant("PANEL", Theme::PANEL)
        .constant("FIELD", Theme::FIELD)
        .constant("BORDER", Theme::BORDER)
        .constant("TEXT", Theme::TEXT)
        .constant("DIM", Theme::DIM)
        .constant("FAINT", Theme::FAINT)
        .constant("ACCENT", Theme::ACCENT)
        .constant("ACCENT2", Theme::ACCENT2)
        .constant("BLUE", Theme::BLUE)
        .constant("GREEN", Theme::GREEN)
        .constant("YELLOW", Theme::YELLOW)
        .constant("ORANGE", Theme::ORANGE)
        .constant("SELECTION", Theme::SELECTION)
        .constant("TITLE_ON", Theme::TITLE_ON)
        .constant("TITLE_OFF", Theme::TITLE_OFF)
        .def<&Theme::accent>("accent")
        .def<&Theme::set_accent>("accent=")
        .def<&Theme::accent_light>("accent_light");
}

} // namespace

void Bindings::bind_graphics() {
    bind_canvas();
    bind_gfx();
    bind_theme();
}
