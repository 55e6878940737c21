#pragma once

namespace Tessarine {

// A Ruby value held by C++ code.
class Value {};

} // namespace Tessarine
