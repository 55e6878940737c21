/*
 * Adapts a compiled scene to the RaceEngine interface. The constructor makes the scene for the
 * given kind and the engine owns it; calls are forwarded to it directly, except that deliver
 * copies its position arithmetic from units to pixels.
 */
#pragma once

#include "apps/race/race_engine.h"
#include "apps/race/race_scenes.h"

// Runs the scene that is compiled into the system. It cannot fail.
class CompiledEngine final : public RaceEngine {
public:
    explicit CompiledEngine(RaceScenes::Kind kind) : scene_(RaceScenes::entry(kind).make()) {}

    std::string_view label() const override { return "Compiled from C++"; }
    int units() const override { return scene_->units(); }
    void start(int64_t round) override { scene_->start(round); }
    int advance(int count) override { return scene_->advance(count); }
    void deliver(int first_unit, int count) override;
    int solutions() override { return scene_->solutions(); }

private:
    std::unique_ptr<RaceScene> scene_;
};
