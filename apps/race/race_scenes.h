#pragma once

#include <memory>
#include <string_view>

#include "apps/race/race_scene.h"
#include "lib/gfx/geometry.h"

// The table of the scenes that can be raced.
namespace RaceScenes {

enum class Kind { MANDELBROT, PLASMA, QUEENS };
using enum Kind;

constexpr int COUNT = 3;
// Of a scene's picture, in which a unit of work is one row.
constexpr int WIDTH = 192, HEIGHT = 120;

struct Entry {
    std::string_view name;
    std::string_view class_name;
    std::string_view file_name;
    std::string_view round_name;
    std::string_view unit_name;
    // The scene in Ruby, and the maker of its compiled twin.
    std::string_view source;
    std::unique_ptr<RaceScene> (*make)();
};

const Entry& entry(Kind kind);

constexpr bool has_picture(Kind kind) {
    return kind != QUEENS;
}

// The scene so many places further on, round and round.
constexpr Kind stepped(Kind kind, int step) {
    return static_cast<Kind>(floor_mod(ordinal(kind) + step, COUNT));
}

} // namespace RaceScenes
