/*
 * Names an event's kind by indexing a table ordered like the enum.
 */
#include "lib/input/mouse_event.h"

#include <array>

#include "lib/base/numbers.h"

namespace {

constexpr std::array<std::string_view, 5> KIND_NAMES{"down", "up", "drag", "move", "wheel"};

} // namespace

std::string_view MouseEvent::kind_name() const {
    return KIND_NAMES[ordinal(kind)];
}
