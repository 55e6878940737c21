#include "lib/ruby/program_owner.h"

#include <new>
#include <utility>

#include <ruby.h>

#include "lib/ruby/finalizers.h"
#include "lib/ruby/host.h"
#include "lib/ruby/object.h"
#include "lib/ruby/protect.h"
#include "lib/ruby/system_calls.h"
#include "lib/ruby/warnings.h"

namespace Tessarine {

Settings::InForce ProgramOwner::settings_of(const SystemCalls& calls) noexcept {
    return calls.serving && calls.serving_as == As::PROGRAM ? calls.serving->settings_.own() : Settings::defaults();
}

// What the code set becomes the program's that it ran as.
void ProgramOwner::keep(const SystemCalls& calls) noexcept {
    if (!calls.serving || calls.serving_as != As::PROGRAM)
        return;
    calls.serving->settings_.keep(Settings::in_force());
    calls.serving->warning_method();
}

// What there is no memory for is left at Ruby's own, empty and frozen.
void ProgramOwner::give_arguments(const SystemCalls& calls) noexcept {
    ProgramOwner* const program = calls.serving;
    if (!program || calls.serving_as != As::PROGRAM || !program->arguments_due_)
        return;
    program->arguments_due_ = false;
    try {
        protect([program] {
            Settings::give_arguments(program->arguments_);
            return Qnil;
        });
    } catch (...) {
    }
}

// What there is no memory for is left at the system's, as before.
void ProgramOwner::give_top_level() noexcept {
    const SystemCalls& calls = *running_calls;
    ProgramOwner* const program = calls.serving;
    if (!program || calls.serving_as != As::PROGRAM || !program->top_level_due_)
        return;
    program->top_level_due_ = false;
    try {
        protect([] {
            Settings::give_top_level();
            return Qnil;
        });
    } catch (...) {
    }
}

// What there is no memory to note is left to Ruby's own.
Raw ProgramOwner::warning_method() noexcept {
    const Raw own = warning_method_.raw() == RAW_NIL ? 0 : warning_method_.raw();
    if (const Warnings::Change change = Warnings::changed(own); change != Warnings::Change::NONE) {
        warning_method_ = Value();
        if (change == Warnings::Change::REDEFINED)
            try {
                warning_method_ = Value(Warnings::defined_now());
            } catch (const std::bad_alloc&) {
            }
    }
    return warning_method_.raw() == RAW_NIL ? 0 : warning_method_.raw();
}

ProgramOwner::Code::~Code() {
    if (!beside) {
        owner->ended_ = true;
        owner->number_ = 0;
        if (owner->killed_)
            drop_finalizers(&*owner);
        // As a process's end takes its globals with it, once the finalizers that its exit runs have seen them: those
        // run as its code again, whose end comes here once more.
        if (owner->finalized() || !finalizers_left(&*owner))
            owner->forget_at_end();
    }
    if (host)
        host->finalizer_due();
    if (host && !beside && owner->definitions_.undone_at_end() && owner->definitions_.changed())
        host->undo_due(owner);
}

void ProgramOwner::finalize() noexcept {
    finalized_ = true;
    if (ended_ && code_.expired())
        forget_at_end();
}

void ProgramOwner::forget_at_end() noexcept {
    globals_.forget();
    if (numbered_)
        Native::let_go_for(numbered_->number());
    numbered_.reset();
}

ProgramOwner::Held ProgramOwner::code() {
    if (Held running = code_.lock())
        return running;
    // Made in place: a copy's end would be taken for the end of the code.
    const auto code = std::make_shared<Code>(shared_from_this(), ProgramMark::counted_in(share_));
    mark_ = code->mark;
    if (!numbered_)
        numbered_.emplace(counted_ ? share_.get() : nullptr);
    number_ = numbered_->number();
    Held held(code, this);
    code_ = held;
    return held;
}

ProgramOwner::Held ProgramOwner::finalizers_code() {
    const Held running = code_.lock();
    if (!running)
        return code();
    return Held(std::make_shared<Code>(shared_from_this(), mark_.lock(), true), this);
}

const ProgramMark* ProgramOwner::launcher_of_new_programs() noexcept {
    const std::vector<ProgramMark::Held>& launchers = running_calls->launchers;
    return launchers.empty() ? nullptr : launchers.back().get();
}

ProgramOwner::Launching::Launching(ProgramMark::Held launcher) : calls_(*running_calls) {
    calls_.launchers.push_back(std::move(launcher));
}

ProgramOwner::Launching::~Launching() {
    calls_.launchers.pop_back();
}

// The settings first: the streams put the program's own STDIN where they find Ruby's default.
ProgramOwner::Step::Step(SystemCalls& calls, ProgramOwner& task_program) noexcept
    : calls_(calls), entered_(calls.serving != nullptr) {
    if (entered_) {
        outside_ = Settings::in_force();
        Settings::put_in_force(settings_of(calls_));
        give_arguments(calls_);
    }
    own_.emplace(calls.serving ? *calls.serving : task_program);
}

ProgramOwner::Step::~Step() {
    own_.reset();
    if (!entered_)
        return;
    keep(calls_);
    Settings::put_in_force(outside_);
}

// The code outside may be the same program's, which the code inside may change: it has what it set kept as it enters,
// and what it has then when it is back, where it runs for a program.
ProgramOwner::Entered::Entered(ProgramOwner* owner, As as) noexcept
    : calls_(*running_calls),
      outer_owner_(calls_.serving),
      outer_as_(calls_.serving_as),
      outside_(Settings::in_force()) {
    keep(calls_);
    calls_.serving = owner;
    calls_.serving_as = as;
    Settings::put_in_force(settings_of(calls_));
    give_arguments(calls_);
    if (owner && owner != outer_owner_)
        own_.emplace(*owner);
}

ProgramOwner::Entered::~Entered() {
    own_.reset();
    keep(calls_);
    calls_.serving = outer_owner_;
    calls_.serving_as = outer_as_;
    Settings::put_in_force(outer_owner_ ? settings_of(calls_) : outside_);
}

void ProgramOwner::keep_programs_apart() {
    Settings::keep_defaults();
    Warnings::keep_apart();
    ProgramGlobals::watch();
    ProgramDefinitions::watch();
}

} // namespace Tessarine
