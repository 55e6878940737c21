#pragma once

#include <string_view>

#include <ruby.h>

// The top level that programs are evaluated at, each with local variables of its own.
namespace Tessarine {

// Takes TOPLEVEL_BINDING.
void keep_top_level();
VALUE top_level_binding();
// Evaluates source text in a copy of the top level's binding, naming it by the file name.
VALUE evaluate(std::string_view source, std::string_view file_name);

} // namespace Tessarine
