#include "lib/gfx/box_blur.h"
#include "lib/gfx/theme.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/bindings/conversions.h"
#include "lib/live/bindings/paced.h"
#include "lib/ruby/collector.h"

using Paced::take_turn, Tessarine::Class, Tessarine::Keywords, Tessarine::Module, Tessarine::Printable;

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

int64_t text(Canvas& canvas, Coordinate x, Coordinate y, Printable shown, Color color, AnyFont font) {
    const Paced::KeptText kept(std::move(shown));
    return canvas.text({x.value, y.value}, *kept, color, font.value_or(Gfx::UI), &take_turn);
}

int64_t text_center(Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h, Printable shown,
                    Color color, AnyFont font) {
    const Paced::KeptText kept(std::move(shown));
    return canvas.text_center(whole_area(x, y, w, h), *kept, color, font.value_or(Gfx::UI), &take_turn);
}

int text_width(Printable shown, AnyFont font) {
    const Paced::KeptText kept(std::move(shown));
    return Gfx::text_width(*kept, font.value_or(Gfx::UI), &take_turn);
}

// On a copy, which the compositor never reads half blurred: it is put in place at once at the end.
void blur(Canvas& canvas, Coordinate radius) {
    const Tessarine::Native::Kept<BlurAside> aside(std::make_shared<BlurAside>(canvas.raster(), radius));
    while (aside->step())
        take_turn();
    aside->put_in_place(canvas.px(), canvas.size());
}

void grad(Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h, Color from, Color to,
          Keywords options) {
    options.allow({"horizontal"});
    canvas.grad(whole_area(x, y, w, h), from, to, {.horizontal = options.get("horizontal", false)});
}

int64_t button(Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h, Printable label,
               Keywords options) {
    options.allow({"hot", "primary"});
    const Paced::KeptText kept(std::move(label));
    return canvas.button(whole_area(x, y, w, h), *kept, {options.get("hot", false), options.get("primary", false)},
                         &take_turn);
}

// A canvas's pixels go back only when the collector takes the canvas that held them, which an ended program's may still
// wait for: where they find no room, the collector is asked first.
std::shared_ptr<Canvas> new_canvas(int w, int h, std::optional<Color> fill) {
    try {
        return std::make_shared<Canvas>(w, h, fill.value_or(0));
    } catch (const std::bad_alloc&) {
        Tessarine::collect_garbage();
        return std::make_shared<Canvas>(w, h, fill.value_or(0));
    }
}

void blit(Canvas& canvas, const Canvas& source, Coordinate x, Coordinate y, Keywords options) {
    options.allow({"sx", "sy", "w", "h", "alpha", "per_pixel"});
    const auto part = [&](const char* name, int otherwise) { return int{options.get(name, Coordinate{otherwise})}; };
    canvas.blit(source, {x, y},
                {part("sx", 0), part("sy", 0), part("w", source.w()), part("h", source.h()), options.get("alpha", 255),
                 options.get("per_pixel", false)});
}

void blit_part(Canvas& canvas, const Canvas& source, Coordinate x, Coordinate y, Coordinate sx, Coordinate sy,
               Coordinate w, Coordinate h, int alpha, bool per_pixel) {
    canvas.blit(source, {x, y}, {sx, sy, w, h, alpha, per_pixel});
}

void blit_round(Canvas& canvas, const Canvas& source, Coordinate x, Coordinate y, Coordinate radius, int which) {
    canvas.blit_round(source, {x, y}, radius, RoundCorners{which & static_cast<int>(RoundCorners::ALL)});
}

// A row at a time, straight into the array that is answered.
Tessarine::Value pixels_to_a(const Pixels& all) {
    const Tessarine::Value array = Tessarine::Native::new_array();
    for (int i = 0; i < all.size(); ++i) {
        if (i % all.canvas->w() == 0)
            take_turn();
        Tessarine::Native::append(array, Tessarine::Native::from_unsigned(all.canvas->px()[i]));
    }
    return array;
}

void bind_canvas() {
    Class<Canvas>("Canvas")
        .weigh([](const Canvas& canvas) { return canvas.px().size_bytes(); })
        .def_self("new", [](int w, int h, std::optional<Color> fill) { return new_canvas(w, h, fill); })
        .def("inspect", [](const Canvas& canvas) { return fmt::format("#<Canvas {}x{}>", canvas.w(), canvas.h()); })
        .def<&Canvas::w>("w")
        .def<&Canvas::h>("h")
        .def("px", [](std::shared_ptr<Canvas> canvas) { return Pixels{std::move(canvas)}; })
        .def("clip", [](Canvas& canvas, Coordinate x, Coordinate y, Coordinate w,
                        Coordinate h) { canvas.clip(drawn_area(x, y, w, h)); })
        .def<&Canvas::noclip>("noclip")
        .def("inside_clip?", [](const Canvas& canvas, Coordinate x, Coordinate y) { return canvas.inside_clip(x, y); })
        .def("get", [](const Canvas& canvas, Coordinate x, Coordinate y) { return canvas.get(x, y); })
        .def("plot", [](Canvas& canvas, Coordinate x, Coordinate y, Color color,
                        std::optional<int> coverage) { canvas.plot(x, y, color, coverage.value_or(255)); })
        .def("pixel", [](Canvas& canvas, Coordinate x, Coordinate y, Color color) { canvas.pixel(x, y, color); })
        .def<&Canvas::clear>("clear")
        .def("fill", [](Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h,
                        Color color) { canvas.fill(drawn_area(x, y, w, h), color); })
        .def<&grad>("grad")
        .def("rrect", [](Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h, Coordinate radius,
                         Color color) { canvas.rrect(whole_area(x, y, w, h), radius.value, color, &take_turn); })
        .def("rrect_line", [](Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h, Coordinate radius,
                              Color color) { canvas.rrect_line(whole_area(x, y, w, h), radius.value, color); })
        .def("circle",
             [](Canvas& canvas, Coordinate x, Coordinate y, Coordinate radius, Color color) {
                 canvas.circle({x.value, y.value}, radius.value, color, &take_turn);
             })
        .def("shadow", [](Canvas& canvas, Coordinate x, Coordinate y, Coordinate w, Coordinate h, Coordinate radius,
                          Coordinate size, int alpha) { canvas.shadow(whole_area(x, y, w, h), radius, size, alpha); })
        .def("line",
             [](Canvas& canvas, Coordinate x0, Coordinate y0, Coordinate x1, Coordinate y1, Color color) {
                 canvas.line({x0.value, y0.value}, {x1.value, y1.value}, color);
             })
        .def("tri",
             [](Canvas& canvas, Coordinate x0, Coordinate y0, Coordinate x1, Coordinate y1, Coordinate x2,
                Coordinate y2, Color color) {
                 canvas.tri({x0.value, y0.value}, {x1.value, y1.value}, {x2.value, y2.value}, color);
             })
        .def<&text>("text")
        .def<&text_center>("text_center")
        .def("text_w", [](Canvas&, Printable shown, AnyFont font) { return text_width(std::move(shown), font); })
        .def("font_h", [](Canvas&, AnyFont font) { return Canvas::font_h(font.value_or(Gfx::UI)); })
        .def<&button>("button")
        .def("draw",
             [](Canvas& canvas, const Canvas& source, Coordinate x, Coordinate y) {
                 canvas.draw(source, {x, y});
             })
        .def("draw_alpha",
             [](Canvas& canvas, const Canvas& source, Coordinate x, Coordinate y) {
                 canvas.draw_alpha(source, {x, y});
             })
        .def("copy_area", [](Canvas& canvas, const Canvas& source, Coordinate x, Coordinate y, Coordinate w,
                             Coordinate h) { canvas.copy_area(source, drawn_area(x, y, w, h)); })
        .def("copy_area_round",
             [](Canvas& canvas, const Canvas& source, Coordinate x, Coordinate y, Coordinate w, Coordinate h,
                Coordinate radius) { canvas.copy_area_round(source, whole_area(x, y, w, h), radius.value); })
        .def<&blit>("blit")
        .def<&blit_part>("blit_part")
        .def<&blit_round>("blit_round")
        .def("scale", [](Canvas& canvas, const Canvas& source, Coordinate x, Coordinate y, Coordinate w,
                         Coordinate h) { canvas.scale(source, whole_area(x, y, w, h)); })
        .def<&blur>("blur");

    Class<Pixels>("Pixels")
        .def("inspect", [](const Pixels& pixels) { return fmt::format("#<Pixels {}>", pixels.size()); })
        .def<&Pixels::size>("size")
        .def<&Pixels::size>("length")
        .def<&Pixels::at>("[]")
        .def("[]=", [](const Pixels& pixels, int64_t index, Color color) { pixels.at(index) = color; })
        .def<&pixels_to_a>("to_a");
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
        .def<&text_width>("text_width")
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
