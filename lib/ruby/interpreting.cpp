/*
 * Keeps one flag that nested scopes set and put back, handing it to HW each time.
 */
#include "lib/ruby/interpreting.h"

#include <utility>

#include "lib/platform/hw.h"

namespace Tessarine {
namespace {

bool interpreting = false;

} // namespace

Interpreting::Interpreting(bool now) : before_(std::exchange(interpreting, now)) {
    HW::hw_set_interpreting(interpreting);
}

Interpreting::~Interpreting() {
    // Right only if scopes end in reverse order, as each restores what it found.
    HW::hw_set_interpreting(interpreting = before_);
}

bool Interpreting::now() {
    return interpreting;
}

} // namespace Tessarine
