#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "apps/race/race_engine.h"
#include "apps/race/race_mandelbrot.h"
#include "lib/platform/precise_time.h"

// One side of the race. It drives an engine round after round in slices of work, keeps its picture and times its
// rounds. Only the work itself is timed, in microseconds: delivering and drawing count for neither side.
class RaceLane {
public:
    // What a slice should take: long enough to hide the cost of the call, short enough not to hold up the frame.
    static constexpr int64_t SLICE_MICROS = 12'000;
    // Rounds this far apart do the same work.
    static constexpr int TIMES_KEPT = RaceMandelbrot::ZOOM_ROUNDS;
    static constexpr Color BLANK = 0xFF14151C;

    // An emulator translates code as it first runs, so a short first round is worth doing once untimed.
    enum class Start { WARM_UP, COLD };
    enum class Until { BUDGET_SPENT, ROUND_FINISHED };

    struct Result {
        int64_t round;
        int64_t micros;
        int solutions;
    };

    using MicrosClock = int64_t (*)();

    RaceLane(std::unique_ptr<RaceEngine> engine, Start start, MicrosClock clock = PreciseTime::micros);

    // Works until the budget is spent, at the latest. It always does one slice, and never cuts one short.
    void run(int64_t budget, Until until);

    std::string_view label() const { return engine_->label(); }
    std::string_view error() const { return engine_->error(); }
    bool failed() const { return !error().empty(); }
    std::span<const Color> frame() const { return frame_; }

    // The round that is being worked on.
    int64_t round() const { return round_; }
    int units() const { return engine_->units(); }
    int done() const { return done_; }
    int64_t spent() const { return spent_; }
    bool round_finished() const { return done_ >= units(); }

    // The newest round that was finished and timed.
    const std::optional<Result>& last() const { return last_; }
    // The newest time of a round that did the same work as this one.
    std::optional<int64_t> time_of(int64_t round) const { return times_[floor_mod(round, TIMES_KEPT)]; }

private:
    void start_round(int64_t round);
    void work_slice();
    void resize_slice(int64_t elapsed);
    void finish_round();

    std::unique_ptr<RaceEngine> engine_;
    MicrosClock clock_;
    bool warming_;
    std::vector<Color> frame_;
    std::array<std::optional<int64_t>, TIMES_KEPT> times_;
    std::optional<Result> last_;
    int64_t round_ = 0;
    int done_ = 0;
    int64_t spent_ = 0;
    int slice_ = 1; // in units
};
