#pragma once

#include <string>

#include "apps/race/race_engine.h"
#include "apps/race/race_scenes.h"
#include "lib/ruby/value.h"

// Has the interpreter run a scene's Ruby text. The user can reopen its class and make it do anything, so every call
// can be stopped with Ctrl+C, and the first failure of any kind stops this engine and nothing else.
class InterpretedEngine final : public RaceEngine {
public:
    // The Ruby module that holds the scenes' classes.
    static constexpr std::string_view NAMESPACE = "RaceInterpreted";

    explicit InterpretedEngine(RaceScenes::Kind kind);

    std::string_view label() const override { return "Interpreted by Tessarine"; }
    int units() const override { return units_; }
    void start(int64_t round) override;
    int advance(int count) override;
    void deliver(int first_unit, int count) override;
    int solutions() override;
    std::string_view error() const override { return error_; }

private:
    void load_scene();
    // Runs Ruby code unless the engine has stopped, and stops it if the code fails.
    void guarded(const auto& action);
    // The method's answer, whatever it is, read as a number; 0 from a stopped engine.
    int ask(const Tessarine::Value& object, const char* method, const auto&... arguments);

    RaceScenes::Kind kind_;
    Tessarine::Value scene_;
    // Cuts finished rows out of the scene's picture, so that only they cross over to the board.
    Tessarine::Value hand_;
    int units_ = 1;
    std::string error_;
};
