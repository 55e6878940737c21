#pragma once

#include <string_view>

#include <ruby.h>

// The top level that programs are evaluated at, each with local variables of its own.
namespace Tessarine {

// Takes TOPLEVEL_BINDING, and Binding's own dup and eval, which the system evaluates with whatever a program defines.
void keep_top_level();
VALUE top_level_binding();
// Evaluates source text in a copy of the top level's binding, naming it by the file name.
VALUE evaluate(std::string_view source, std::string_view file_name);
// Evaluates a program's text so, keeping its lines for RubyVM::AbstractSyntaxTree.of to read its methods, procs and
// frames again from, as Ruby reads again the file that it ran.
VALUE evaluate_program(std::string_view source, std::string_view file_name);
// A binding of the top level whose local variables are its own.
VALUE copy_of_top_level();
// Evaluates the source, a file name and a line, in the binding.
VALUE evaluate_with(VALUE binding, const VALUE (&arguments)[3]);

} // namespace Tessarine
