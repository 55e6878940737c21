#include "apps/race/race_heat.h"

#include "apps/race/compiled_engine.h"
#include "apps/race/interpreted_engine.h"

RaceHeat::RaceHeat(RaceScenes::Kind kind)
    : kind_(kind),
      compiled_(std::make_unique<CompiledEngine>(kind), RaceLane::Start::WARM_UP),
      interpreted_(std::make_unique<InterpretedEngine>(kind), RaceLane::Start::COLD) {}

// The compiled lane stops at the end of a round, so that every picture it makes is seen.
void RaceHeat::run() {
    compiled_.run(COMPILED_BUDGET, RaceLane::Until::ROUND_FINISHED);
    interpreted_.run(INTERPRETED_BUDGET, RaceLane::Until::BUDGET_SPENT);
}
