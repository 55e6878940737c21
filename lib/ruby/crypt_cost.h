#pragma once

#include <optional>
#include <string>
#include <string_view>

// What String#crypt may be asked to do. A hash's setting carries its cost, and the C library spends it without a
// pause in which the scheduler could preempt or stop the caller: a million rounds are minutes of a held machine. So
// each method has a ceiling, a few seconds of an emulated processor, and a setting above it is refused.
namespace CryptCost {

// Why the setting is refused, naming the ceiling; nothing when it may be hashed.
std::optional<std::string> refusal(std::string_view setting);

} // namespace CryptCost
