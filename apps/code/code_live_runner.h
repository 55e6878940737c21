#pragma once

#include <memory>
#include <string>

#include "apps/code/code_workspace.h"
#include "lib/platform/hw.h"

class App;
class LiveApp;
class LiveBuild;
class Window;

// Builds a code window's text into a live app or a sketch, and keeps that one window up to date: at every F5, and for
// a sketch at every pause in the typing. Each build is a task of its own, which Ctrl+C stops; the window changes when
// it has finished.
class CodeLiveRunner {
public:
    static constexpr Ticks LIVE_TYPING_TICKS = 40;

    CodeLiveRunner(App& editor, CodeWorkspace& workspace) : editor_(editor), workspace_(workspace) {}

    bool building() const { return build_.task != nullptr; }
    void run();
    void stop();
    // Takes the time since the last key or click, and answers whether it changed what the editor shows.
    bool tick(Ticks idle_ticks);

private:
    using Cursor = CodeWorkspace::Cursor;

    // The app that was made here, which goes away with its window.
    struct LiveLink {
        std::weak_ptr<LiveApp> app;
        int64_t version = 0; // of the text that it was last built from
        int64_t failures_shown = 0;
    };

    // The build under way, and what its end is shown as.
    struct Pending {
        std::shared_ptr<LiveBuild> task;
        Cursor cursor = Cursor::FOLLOWS;
        bool typing = false;
        std::string file_name;
        int64_t version = 0;
        Ticks started = 0;
    };

    std::shared_ptr<LiveApp> open_app() const;
    void start(Cursor cursor, bool typing);
    void finish();
    bool show_live(const LiveBuild& build, Cursor cursor, int64_t version);
    bool show_build_failure(const LiveBuild& build, Cursor cursor);
    void hand_over(const std::shared_ptr<LiveApp>& fresh, int64_t version);
    void place_beside(Window& sketch);
    bool show_new_failure(const LiveApp& app);
    bool follow_typing(const LiveApp& app, Ticks idle_ticks);
    void show_live_error(const std::string& text, int line, Cursor cursor);

    App& editor_;
    CodeWorkspace& workspace_;
    LiveLink link_;
    Pending build_;
};
