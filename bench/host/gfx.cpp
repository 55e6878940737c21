// Drawing at 1280 x 720. Where pixman can do the same job, it does so under the same name with "/pixman".

#include <benchmark/benchmark.h>
#include <pixman.h>

#include "lib/gfx/theme.h"
#include "tests/support/drawing/drawing_calls.h"

namespace {

constexpr Size SCREEN{1280, 720};
constexpr Rect WINDOW = Rect::at(200, 100, 800, 500);
// Alpha 0x80 over the colour 0x406080. peer_translucent in Scene is the same colour for pixman,
// and the two must change together.
constexpr Color TRANSLUCENT = 0x80406080;

// A canvas as pixman sees it.
class PixmanImage {
public:
    // Pixman works directly on the canvas's pixels and neither copies nor frees them, so the
    // canvas must outlive the image. The last argument is the length of a row in bytes, at four
    // bytes a pixel.
    PixmanImage(Canvas& canvas, pixman_format_code_t format)
        : image_(pixman_image_create_bits(format, canvas.w(), canvas.h(), canvas.px().data(), canvas.w() * 4)) {}
    explicit PixmanImage(pixman_color_t color) : image_(pixman_image_create_solid_fill(&color)) {}
    // A copy would release the same pixman image a second time.
    PixmanImage(const PixmanImage&) = delete;
    ~PixmanImage() { pixman_image_unref(image_); }

    // Over the whole screen, or from a column on.
    void composite(pixman_op_t operation, const PixmanImage& source, const PixmanImage* mask = nullptr,
                   int x = 0) const {
        // Only the destination moves by x. The width shrinks by as much, so at x = 5 the first
        // 1275 columns of the source are used.
        pixman_image_composite32(operation, source.image_, mask ? mask->image_ : nullptr, image_, 0, 0, 0, 0, x, 0,
                                 SCREEN.width - x, SCREEN.height);
    }

private:
    pixman_image_t* image_;
};

// Every pixel partly transparent, so that neither side can skip any.
Canvas translucent_picture() {
    Canvas picture = noise(SCREEN, 2);
    // The alpha lands between 1 and 254: a red of 0 gives 1, 253 gives 254, and 254 starts again
    // at 1.
    for (Color& pixel : picture.px())
        pixel = Gfx::alpha(pixel, 1 + Gfx::red_of(pixel) % 254);
    return picture;
}

// The column where each row of the picture lands a pixel past its source's place within a 4 KB page, as a window
// somewhere on the screen may: some processors' C library copies many times slower there.
int column_just_past(const Canvas& screen, const Canvas& picture) {
    // The subtraction may wrap if the picture lies below the screen in memory. The remainder by
    // 4096 still comes out right, as 4096 divides the range of the type.
    const uintptr_t ahead =
        reinterpret_cast<uintptr_t>(picture.px().data()) - reinterpret_cast<uintptr_t>(screen.px().data());
    // If the picture is 64 bytes ahead within a page, this is 64 / 4 + 1 = 17. Both canvases have
    // rows of the same length, so the offset holds for each row.
    return static_cast<int>(ahead % 4096 / sizeof(Color)) + 1;
}

// The order of the members matters. The images are built on the canvases' pixels and are destroyed
// before them, and just_past needs both large canvases.
struct Scene {
    Canvas screen = noise(SCREEN, 1), picture = translucent_picture(), small = noise({160, 90}, 3);
    PixmanImage peer_screen{screen, PIXMAN_x8r8g8b8};
    PixmanImage peer_opaque{picture, PIXMAN_x8r8g8b8}, peer_picture{picture, PIXMAN_a8r8g8b8};
    // Pixman takes 16 bits a channel, already multiplied by alpha: 0x40 at half opacity becomes
    // 0x2000.
    PixmanImage peer_solid{{0x4000, 0x6000, 0x8000, 0xFFFF}}, peer_translucent{{0x2000, 0x3000, 0x4000, 0x8000}};
    int just_past = column_just_past(screen, picture);
};

void page_of_text(Scene& scene) {
    constexpr std::string_view LINE =
        "Sphinx of black quartz, judge my vow: 0123456789 times over, and then once more.";
    // text() returns where the next run starts, so the line repeats until it passes the right
    // edge.
    for (int y = 0; y < SCREEN.height; y += Canvas::font_h(Gfx::MONO))
        for (int x = 0; x < SCREEN.width;)
            x = scene.screen.text(x, y, LINE, Theme::TEXT, Gfx::MONO);
}

constexpr std::pair<const char*, void (*)(Scene&)> JOBS[] = {
    {"opaque_fill", [](Scene& s) { s.screen.fill(s.screen.bounds(), Theme::WINDOW); }},
    {"opaque_fill/pixman", [](Scene& s) { s.peer_screen.composite(PIXMAN_OP_SRC, s.peer_solid); }},
    {"copy", [](Scene& s) { s.screen.draw(s.picture, 0, 0); }},
    {"copy/pixman", [](Scene& s) { s.peer_screen.composite(PIXMAN_OP_SRC, s.peer_opaque); }},
    {"copy_just_past_its_source", [](Scene& s) { s.screen.draw(s.picture, s.just_past, 0); }},
    {"copy_just_past_its_source/pixman",
     [](Scene& s) { s.peer_screen.composite(PIXMAN_OP_SRC, s.peer_opaque, nullptr, s.just_past); }},
    {"translucent_fill", [](Scene& s) { s.screen.fill(s.screen.bounds(), TRANSLUCENT); }},
    {"translucent_fill/pixman", [](Scene& s) { s.peer_screen.composite(PIXMAN_OP_OVER, s.peer_translucent); }},
    {"image_blend", [](Scene& s) { s.screen.draw_alpha(s.picture, 0, 0); }},
    {"image_blend/pixman", [](Scene& s) { s.peer_screen.composite(PIXMAN_OP_OVER, s.peer_picture); }},
    {"image_fade", [](Scene& s) { s.screen.blit(s.picture, 0, 0, {.alpha = 128}); }},
    {"image_fade/pixman",
     [](Scene& s) { s.peer_screen.composite(PIXMAN_OP_OVER, s.peer_opaque, &s.peer_translucent); }},
    {"page_of_text", page_of_text},
    {"rounded_window", [](Scene& s) { s.screen.rrect(WINDOW, 10, Theme::WINDOW); }},
    {"rounded_button", [](Scene& s) { s.screen.button(100, 100, 120, 30, "Button"); }},
    {"window_shadow", [](Scene& s) { s.screen.shadow(WINDOW, 10, 24, 120); }},
    {"scale_up_8_times", [](Scene& s) { s.screen.scale(s.small, s.screen.bounds()); }},
    {"blur_160_by_90", [](Scene& s) { s.small.blur(2); }},
    {"blur_screen", [](Scene& s) { s.screen.blur(2); }},
};

// The scene is built outside the timed loop and reused, so each round draws over the result of the
// one before.
void measure(benchmark::State& state, void (*job)(Scene&)) {
    Scene scene;
    for (auto _ : state) {
        job(scene);
        // Makes the compiler treat the pixels as read, so that it cannot drop the drawing.
        benchmark::ClobberMemory();
    }
}

// The variable exists only for its initializer, which registers the jobs before main runs.
[[maybe_unused]] const bool registered = [] {
    for (const auto& [name, job] : JOBS)
        benchmark::RegisterBenchmark(name, measure, job)->Unit(benchmark::kMicrosecond);
    return true;
}();

} // namespace
