// Every Canvas call with wild arguments: none may fault, take long, or draw differently under a clip.

#include <climits>
#include <cstdlib>

#include <fuzzer/FuzzedDataProvider.h>

#include "lib/base/error.h"
#include "tests/support/drawing/drawing_calls.h"

namespace {

// At most 40 by 40, 1600 pixels, keeps each input quick, and puts the small numbers, -64 to 63, on
// both sides of the edges.
constexpr int MAX_SIDE = 40;

// Five of the eight choices give a small number, -64 to 63, the rest reach far out. Case 1 stays
// within 128 of a limit: small = -1 gives INT_MAX, -128 gives INT_MAX - 127, 0 gives INT_MIN.
// Adding small before the 1 keeps the sum from overflowing.
int wild_number(FuzzedDataProvider& input) {
    const int small = input.ConsumeIntegral<int8_t>();
    switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0: return input.ConsumeIntegral<int>();
    case 1: return small < 0 ? INT_MAX + small + 1 : INT_MIN + small;
    case 2: return input.ConsumeIntegral<int16_t>();
    default: return small / 2;
    }
}

Rect wild_rect(FuzzedDataProvider& input) {
    // Braces are evaluated from left to right but function arguments in no fixed order, so the
    // origin is read in a statement of its own and the same input gives the same rectangle under
    // any compiler.
    const Point origin{wild_number(input), wild_number(input)};
    return Rect::at(origin, {wild_number(input), wild_number(input)});
}

Canvas small_canvas(FuzzedDataProvider& input) {
    const Size size{input.ConsumeIntegralInRange(0, MAX_SIDE), input.ConsumeIntegralInRange(0, MAX_SIDE)};
    return noise(size, input.ConsumeIntegral<uint8_t>());
}

DrawingArguments wild_arguments(FuzzedDataProvider& input) {
    DrawingArguments arguments{.color = input.ConsumeIntegral<Color>(),
                               .second_color = input.ConsumeIntegral<Color>(),
                               .text = input.ConsumeRandomLengthString(16),
                               .font = FontId(input.ConsumeIntegralInRange(-1, 8)),
                               .flag = input.ConsumeBool()};
    for (int& number : arguments.numbers)
        number = wild_number(input);
    return arguments;
}

// Only these two errors count as a proper refusal, any other kind ends the run.
void allow_refusal(auto action) {
    const auto failure = attempt(action);
    if (failure && failure->class_name() != "ArgumentError" && failure->class_name() != "IndexError")
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    // The setting outlives one input, so each sets it anew and does not depend on the one before.
    Gfx::set_mobile(input.ConsumeBool());
    Canvas canvas = small_canvas(input);
    const Canvas source = small_canvas(input);
    const DrawingCall& call = drawing_calls()[input.ConsumeIntegralInRange<size_t>(0, drawing_calls().size() - 1)];
    const DrawingArguments arguments = wild_arguments(input);
    const Rect clip = wild_rect(input);
    const auto& numbers = arguments.numbers;

    allow_refusal([&] {
        if (!clipping_fault(call, arguments, canvas, source, clip).empty())
            std::abort();
        // Here the canvas is its own source, so a call may read pixels that it has just written.
        call.draw(canvas, canvas, arguments);
    });
    allow_refusal([&] { canvas.blur(numbers[0]); });
    allow_refusal([&] { canvas.clear(canvas.get(numbers[0], numbers[1]) + canvas.row(numbers[2]).size()); });
    // The area is checked before anything is allocated: 99 by 101 is 9999 and goes ahead, 100 by
    // 100 is left out.
    if (Rect::of({numbers[0], numbers[1]}).area() < 10'000)
        allow_refusal([&] { Canvas(numbers[0], numbers[1]).blur(1); });
    return 0;
}
