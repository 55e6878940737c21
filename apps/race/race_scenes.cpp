/*
 * Looks up a scene's names, Ruby source and maker by its Kind, so that a caller can build it
 * without knowing its class.
 */
#include "apps/race/race_scenes.h"

#include "apps/race/embedded.h"
#include "apps/race/race_mandelbrot.h"
#include "apps/race/race_plasma.h"
#include "apps/race/race_queens.h"

namespace RaceScenes {
namespace {

template <typename Scene>
std::unique_ptr<RaceScene> make() {
    // Size reaches only the scenes whose constructor takes one; RaceQueens is built without
    // arguments.
    if constexpr (std::is_constructible_v<Scene, Size>)
        return std::make_unique<Scene>(Size{WIDTH, HEIGHT});
    else
        return std::make_unique<Scene>();
}

// In the order of Kind, whose ordinal is the index here.
const Entry ENTRIES[COUNT] = {
    {"Mandelbrot", "RaceMandelbrot", "apps/race/mandelbrot", "picture", "rows", Embedded::MANDELBROT_RB,
     make<RaceMandelbrot>},
    {"Plasma", "RacePlasma", "apps/race/plasma", "picture", "rows", Embedded::PLASMA_RB, make<RacePlasma>},
    {"Queens", "RaceQueens", "apps/race/queens", "run", "squares", Embedded::QUEENS_RB, make<RaceQueens>},
};

} // namespace

const Entry& entry(Kind kind) {
    return ENTRIES[ordinal(kind)];
}

} // namespace RaceScenes
