#pragma once

#include <memory>

#include "apps/code/code_workspace.h"
#include "lib/platform/hw.h"

class App;
class LiveApp;
class Window;

// Builds a code window's text into a live app or a sketch, and keeps that one window up to date: at every F5, and for
// a sketch at every pause in the typing.
class CodeLiveRunner {
public:
    static constexpr Ticks LIVE_TYPING_TICKS = 40;

    CodeLiveRunner(App& editor, CodeWorkspace& workspace) : editor_(editor), workspace_(workspace) {}

    void run();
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

    std::shared_ptr<LiveApp> open_app() const;
    bool show_live(Cursor cursor);
    std::shared_ptr<LiveApp> build(Cursor cursor);
    void hand_over(const std::shared_ptr<LiveApp>& fresh);
    void place_beside(Window& sketch);
    bool show_new_failure(const LiveApp& app);
    bool follow_typing(const LiveApp& app, Ticks idle_ticks);
    void show_live_error(const std::string& text, int line, Cursor cursor);

    App& editor_;
    CodeWorkspace& workspace_;
    LiveLink link_;
};
