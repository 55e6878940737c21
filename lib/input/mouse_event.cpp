#include "lib/input/mouse_event.h"

#include <algorithm>
#include <array>

#include "lib/base/numbers.h"

namespace {

constexpr std::array<std::string_view, 5> KIND_NAMES{"down", "up", "drag", "move", "wheel"};

} // namespace

std::optional<MouseEvent::Kind> MouseEvent::kind_named(std::string_view name) {
    const auto* found = std::ranges::find(KIND_NAMES, name);
    if (found == KIND_NAMES.end())
        return std::nullopt;
    return static_cast<Kind>(found - KIND_NAMES.begin());
}

std::string_view MouseEvent::kind_name() const {
    return KIND_NAMES[ordinal(kind)];
}
