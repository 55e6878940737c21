/*
 * Checks whether the program whose code runs now may touch an app or window, by holding the share
 * in its mark against the app. A null share stands for the system's own code and passes. The
 * acted_on overloads throw or hand their argument back, so that a binding can wrap an argument in
 * place, and the last two functions record the asker's share as an app's opener.
 */
#include "lib/live/bindings/own_apps.h"

#include "lib/desktop/window.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/program_owner.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

namespace {

// The share of the program whose code runs now, or none where the system's own code runs.
ProgramMark::SharedBy asker_share() {
    if (!Velmar::has_sched())
        return nullptr;
    const Tessarine::ProgramOwner::Held asker = Velmar::sched().running_program();
    if (!asker || asker->system())
        return nullptr;
    // A null share would pass in may_act_on as the system's own code, so an ended program gets an
    // empty one.
    const ProgramMark::Held mark = asker->mark();
    // A program whose code has ended has no share left to act in: it owns nothing.
    return mark ? mark->share : std::make_shared<const ProgramMark::Share>();
}

} // namespace

bool OwnApps::may_act_on(const App& app) {
    const ProgramMark::SharedBy share = asker_share();
    // The null test comes first: it guards the dereference, and the call to Velmar::sched() where
    // no scheduler exists yet.
    return !share || app.belongs_to(*share) || Velmar::sched().may_write_to(&app);
}

App& OwnApps::acted_on(App& app) {
    if (!may_act_on(app))
        throw Error("SecurityError", fmt::format("app {} is another program's", app.title()));
    return app;
}

Window& OwnApps::acted_on(Window& window) {
    if (window.app() && !may_act_on(*window.app()))
        throw Error("SecurityError", fmt::format("window {} is another program's", window.shown_title()));
    return window;
}

const std::shared_ptr<Window>& OwnApps::acted_on(const std::shared_ptr<Window>& window) {
    if (window)
        acted_on(*window);
    return window;
}

const std::shared_ptr<App>& OwnApps::opened_by_asker(const std::shared_ptr<App>& app) {
    if (const ProgramMark::SharedBy share = asker_share(); share && app)
        app->opened_by(share);
    return app;
}

const std::shared_ptr<App>& OwnApps::taken_by_asker(const std::shared_ptr<App>& app) {
    if (app && (app->has_opener() || app->window_is_open())) {
        acted_on(*app);
        return app;
    }
    return opened_by_asker(app);
}
