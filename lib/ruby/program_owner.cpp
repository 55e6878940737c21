#include "lib/ruby/program_owner.h"

#include <new>

#include <ruby.h>

#include "lib/ruby/system_calls.h"

namespace Tessarine {

Settings::InForce ProgramOwner::settings_of(const SystemCalls& calls) noexcept {
    return calls.serving && calls.serving_as == As::PROGRAM ? calls.serving->settings_.own() : Settings::defaults();
}

void ProgramOwner::forget() noexcept {
    streams_.forget();
    settings_.forget();
}

// What the code set becomes the program's that it ran as.
void ProgramOwner::keep(const SystemCalls& calls) noexcept {
    if (calls.serving && calls.serving_as == As::PROGRAM)
        calls.serving->settings_.keep(Settings::in_force());
}

ProgramOwner::Step::Step(SystemCalls& calls) noexcept : calls_(calls), entered_(calls.serving != nullptr) {
    if (!entered_)
        return;
    outside_ = Settings::in_force();
    Settings::put_in_force(settings_of(calls_));
}

ProgramOwner::Step::~Step() {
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
}

ProgramOwner::Entered::~Entered() {
    keep(calls_);
    calls_.serving = outer_owner_;
    calls_.serving_as = outer_as_;
    Settings::put_in_force(outer_owner_ ? settings_of(calls_) : outside_);
}

namespace {

// The system's code that runs on a program's behalf hands the program's own code to this, which runs it as the
// program's. It is left however the block ends; a task killed in it leaves nothing of it behind, since the task's calls
// go with the task.
VALUE as_program(VALUE) {
    if (!running_calls->serving)
        return rb_yield(Qnil);
    alignas(ProgramOwner::Entered) unsigned char room[sizeof(ProgramOwner::Entered)];
    new (room) ProgramOwner::Entered(running_calls->serving, ProgramOwner::As::PROGRAM);
    const auto body = [](VALUE) { return rb_yield(Qnil); };
    const auto left = [](VALUE entered) {
        reinterpret_cast<ProgramOwner::Entered*>(entered)->~Entered();
        return Qnil;
    };
    return rb_ensure(body, Qnil, left, reinterpret_cast<VALUE>(room));
}

} // namespace

void ProgramOwner::keep_programs_apart() {
    Settings::keep_defaults();
    rb_define_module_function(rb_path2class("Tessarine"), "as_program", as_program, 0);
}

} // namespace Tessarine
