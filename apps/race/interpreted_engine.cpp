#include "apps/race/interpreted_engine.h"

#include "apps/race/embedded.h"
#include "lib/base/scope_exit.h"
#include "lib/base/text.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

using RaceScenes::HEIGHT, RaceScenes::WIDTH;

namespace {

// Every race defines its scene's constants again, of which Ruby would warn. The opening holds no line break, so the
// scene's lines keep their numbers.
constexpr std::string_view MODULE_TEXT = "begin; verbose, $VERBOSE = $VERBOSE, nil; module {}; {}\n{}end\n"
                                         "ensure; $VERBOSE = verbose; end\n";

} // namespace

// As with a live app's calls, Ctrl+C stays the focused window's own key until a call has taken too long.
void InterpretedEngine::guarded(const auto& action) {
    if (!error_.empty())
        return;
    Scheduler* const sched = Velmar::has_sched() ? &Velmar::sched() : nullptr;
    if (sched)
        sched->enter_live_call();
    const ScopeExit leave([&] { sched ? sched->leave_live_call() : void(); });
    if (const auto failure = attempt(action))
        error_ = failure->describe();
}

int InterpretedEngine::ask(const Tessarine::Value& object, const char* method, const auto&... arguments) {
    int answer = 0;
    guarded([&] { answer = saturate<int>(Text::to_i(Tessarine::call(object, method, arguments...).to_s())); });
    return answer;
}

// The window that chooses a scene is half-way until this returns: on opening it has no heat yet, and at a key it shows
// the new scene's text beside the old heat. So a program that chooses one keeps the processor through the loading.
InterpretedEngine::InterpretedEngine(RaceScenes::Kind kind) : kind_(kind) {
    const Scheduler::Held held;
    guarded([this] { load_scene(); });
    units_ = std::clamp(ask(scene_, "units"), 1, HEIGHT);
}

void InterpretedEngine::load_scene() {
    const RaceScenes::Entry& scene = RaceScenes::entry(kind_);
    Tessarine::eval(fmt::format(MODULE_TEXT, NAMESPACE, scene.source, Embedded::HAND_RB), scene.file_name);
    scene_ = Tessarine::eval(fmt::format("{}::{}.new({}, {})", NAMESPACE, scene.class_name, WIDTH, HEIGHT));
    hand_ = Tessarine::eval(fmt::format("{}::Hand.new", NAMESPACE));
}

void InterpretedEngine::start(int64_t round) {
    ask(scene_, "start", round);
}

int InterpretedEngine::advance(int count) {
    return ask(scene_, "advance", count);
}

void InterpretedEngine::deliver(int first_unit, int count) {
    if (RaceScenes::has_picture(kind_))
        ask(hand_, "deliver", scene_, first_unit * WIDTH, count * WIDTH);
}

int InterpretedEngine::solutions() {
    return RaceScenes::has_picture(kind_) ? 0 : std::max(ask(scene_, "solutions"), 0);
}
