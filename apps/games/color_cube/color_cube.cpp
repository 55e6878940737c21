/*
 * Runs the cube puzzle's window. Keys and clicks are turned into control numbers, and perform
 * turns a number into a face turn, a scramble or a reset. The focus, the control under the pointer
 * and a short flash on the last turned face are kept beside the puzzle and handed to a fresh
 * painter at each draw. Ticks only age the flash.
 */
#include "apps/games/color_cube/color_cube.h"

#include <fmt/core.h>

#include "apps/games/color_cube/color_cube_art.h"
#include "apps/games/color_cube/color_cube_painter.h"
#include "lib/base/text.h"
#include "lib/desktop/redraw.h"
#include "lib/platform/port.h"

using namespace ColorCubeControls;

namespace {

constexpr int FULL_GLOW = 96;
// Listed by face number, since move_of takes a key's place here as the face.
constexpr Key FACE_KEYS[CubeGeometry::N_FACES] = {Key::U, Key::R, Key::F, Key::D, Key::L, Key::B};

std::optional<CubeMove> move_of(const KeyEvent& event) {
    using enum CubeMove::Step;
    const Key* face = std::ranges::find(FACE_KEYS, event.key);
    if (face == std::end(FACE_KEYS))
        return std::nullopt;
    // Shift wins over Alt: with both held, the turn is PRIME.
    const CubeMove::Step unshifted = event.alt ? HALF : QUARTER;
    return CubeMove(static_cast<int>(face - FACE_KEYS), event.shift ? PRIME : unshifted);
}

} // namespace

void ColorCube::draw_game(Canvas& canvas) {
    ColorCubePainter(canvas, puzzle_, {focus(), hot_control_, glow()}).draw();
}

ColorCubePainter::Glow ColorCube::glow() const {
    if (!flash_)
        return {};
    // The glow fades evenly: with 5 of the 20 ticks left it is 5 * 96 / 20 = 24. The floor of 0
    // covers a draw that comes after the flash has run out but before a tick has removed it.
    const Ticks left = std::max<Ticks>(flash_->started_at + FLASH_TICKS - Port::ticks(), 0);
    return {flash_->face, static_cast<int>(left * FULL_GLOW / FLASH_TICKS)};
}

// Keys with Ctrl stop here, before the base class sees them, so Ctrl+S does not scramble the cube.
void ColorCube::key(const KeyEvent& event) {
    if (!event.ctrl)
        StartScreenHost::key(event);
}

// A turn's letter also moves the focus to its control, while S and N call perform directly and
// leave the focus where it was. A key with no meaning here returns before the redraw.
void ColorCube::game_key(const KeyEvent& event) {
    if (const auto arrow = event.arrow())
        focus_.set(neighbor(focus(), *arrow));
    else if (event.key == Key::TAB)
        focus_.move(event.shift ? -1 : 1);
    else if (event.activates())
        activate_control(focus());
    else if (const auto move = move_of(event))
        activate_control(move->index());
    else if (event.key == Key::S)
        perform(SCRAMBLE_CONTROL);
    else if (event.key == Key::N)
        perform(RESET_CONTROL);
    else
        return;
    invalidate();
}

void ColorCube::game_mouse(const MouseEvent& event) {
    const auto control = ColorCubeLayout(client_size()).control_at(event.position());
    if (event.is_move()) {
        // Off the controls this is empty, which ends the highlight.
        set_shown(*this, hot_control_, control);
    } else if (event.is_press() && control) {
        activate_control(*control);
        invalidate();
    }
}

void ColorCube::game_tick(Ticks now) {
    if (!flash_)
        return;
    if (now - flash_->started_at >= FLASH_TICKS)
        flash_.reset();
    // Redraws even when the flash has just ended, to wipe its last glow. After that the early
    // return keeps an idle window from being redrawn at each tick.
    invalidate();
}

void ColorCube::activate_control(int control) {
    focus_.set(control);
    perform(control);
}

void ColorCube::perform(int control) {
    // Dropped first, so that a scramble or a reset leaves no face lit.
    flash_.reset();
    if (const auto move = CubeMove::from_index(control)) {
        puzzle_.apply_move(*move);
        flash_ = Flash{move->face(), Port::ticks()};
    } else if (control == SCRAMBLE_CONTROL) {
        puzzle_.scramble_cube();
    } else {
        puzzle_.reset_cube();
    }
}

std::vector<App::LayoutBox> ColorCube::game_boxes() const {
    using Kind = LayoutBox::Kind;
    const ColorCubeLayout layout(client_size());
    std::vector<LayoutBox> boxes = ColorCubePainter::text_boxes(puzzle_, layout);
    boxes.push_back({Kind::BAND, "sidebar", layout.sidebar()});
    for (int face = 0; face < 6; ++face) {
        boxes.push_back({Kind::CONTROL, fmt::format("face {}", face), layout.face_rect(face)});
        // Cells below 18 pixels have no tags, and then no text box is reported for the face.
        if (const auto tag = layout.face_tag(face))
            boxes.push_back(
                {Kind::TEXT, fmt::format("tag of face {}", face), ColorCubeArt::face_letter_box(*tag, face)});
    }
    return boxes;
}

// A move's key is its face's letter, with Shift for the turn back and Alt for the half turn.
std::vector<App::Function> ColorCube::game_functions() const {
    std::vector<Function> functions;
    for (int control = 0; control < CubeMove::N_MOVES; ++control) {
        // Each number below N_MOVES is a move's index, so the result is used without a test.
        const CubeMove move = *CubeMove::from_index(control);
        const std::string face = Text::downcase(key_name(FACE_KEYS[move.face()]));
        const std::string_view modifier = move.step() == CubeMove::Step::PRIME  ? "shift+"
                                          : move.step() == CubeMove::Step::HALF ? "alt+"
                                                                                : "";
        // The shortcut has to agree with move_of, which reads the same key table and modifiers.
        functions.push_back({fmt::format("turn {}", move.to_singmaster()),
                             {fmt::format("control {}", control)},
                             fmt::format("{}{}", modifier, face)});
    }
    functions.push_back({"scramble", {fmt::format("control {}", SCRAMBLE_CONTROL)}, "s"});
    functions.push_back({"reset", {fmt::format("control {}", RESET_CONTROL)}, "n"});
    return functions;
}
