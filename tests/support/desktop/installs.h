#pragma once

#include <string>

#include "lib/live/installed_apps.h"
#include "lib/live/live_build.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "tests/support/desktop/test_desktop.h"

// What the Terminal's `install` answers: the file is built in a task of its own, and the list too.
inline std::string install(TestDesktop& desktop, const std::string& file) {
    if (const auto refusal = InstalledApps::refusal_to_install(file))
        return *refusal;
    const auto build = std::make_shared<LiveBuild>(file, Velmar::files().read(file), std::weak_ptr<OutputSink>());
    build->start();
    if (!desktop.advance_until([&] { return build->done(); }))
        return "the build never ended";
    const std::string answer =
        InstalledApps::add(file, build->state() == Program::State::FINISHED ? build->app() : nullptr);
    return desktop.advance_until([] { return !InstalledApps::refreshing(); }) ? answer : "the list was never built";
}
