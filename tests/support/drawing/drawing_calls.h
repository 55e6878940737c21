#pragma once

#include <array>
#include <span>
#include <string>

#include "lib/gfx/canvas.h"

// Enough arguments for any drawing call; each takes the ones that it needs.
struct DrawingArguments {
    std::array<int, 8> numbers;
    Color color, second_color;
    std::string text;
    FontId font;
    bool flag;
};

// One of the Canvas methods that draw inside the clip, for tests and fuzzers that try them all.
struct DrawingCall {
    std::string_view name;
    void (*draw)(Canvas& canvas, const Canvas& source, const DrawingArguments& arguments);
};

std::span<const DrawingCall> drawing_calls();

// Random pixels, in which runs of clear and of solid ones are as common as they are in real images.
Canvas noise(Size size, uint64_t seed);

// Empty if the call draws the same pixels inside a clip as it does without one, and none outside it.
std::string clipping_fault(const DrawingCall& call, const DrawingArguments& arguments, const Canvas& background,
                           const Canvas& source, Rect clip);
