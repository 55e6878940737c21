/*
 * Holds the program's version as a compile-time constant.
 */
#pragma once

#include <string_view>

namespace Velmar {

constexpr std::string_view VERSION = "0.3.3";

} // namespace Velmar
