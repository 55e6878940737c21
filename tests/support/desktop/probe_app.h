#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "lib/desktop/app.h"

// An app that notes down what the window manager does to it, and does what a test tells it to.
class ProbeApp : public App {
public:
    using Calls = std::vector<std::string>;

    std::string title() const override { return name; }
    Size initial_size() const override { return size; }

    void opened() override { note("opened"); }
    void draw(Canvas& canvas) override {
        ++draws;
        canvas.grad(canvas.bounds(), color, Theme::WINDOW);
        on_call("draw");
    }
    void key(const KeyEvent& event) override { note(fmt::format("key {}", event.name())); }
    void mouse(const MouseEvent& event) override {
        note(fmt::format("{}{} {},{}", event.kind_name(), event.clicks == 2 ? " twice" : "", event.x, event.y));
    }
    void tick() override {
        ++ticks;
        on_call("tick");
    }
    void resized(Size client) override { note(fmt::format("resized {}x{}", client.width, client.height)); }
    void closed() override { note("closed"); }
    void write(std::string_view text) override { note(fmt::format("write {}", text)); }
    void open_file(const std::string& file) override { note("open_file " + file); }

    // All but ticks and draws, since the last time.
    Calls take_calls() { return std::exchange(calls_, {}); }

    std::string name = "Probe";
    Size size{640, 420};
    Color color = Theme::BLUE;
    int ticks = 0, draws = 0;
    // Runs inside every call.
    std::function<void(const std::string& call)> on_call = [](const std::string&) {};

private:
    void note(const std::string& call) {
        calls_.push_back(call);
        on_call(call);
    }

    Calls calls_;
};
