#pragma once

#include <string_view>

#include <ruby.h>

// The top level that programs are evaluated at, each with local variables of its own.
namespace Tessarine {

// Takes TOPLEVEL_BINDING, and Binding's own dup and eval, which the system evaluates with whatever a program defines.
void keep_top_level();
// The TOPLEVEL_BINDING in force: the system's, or the program's own whose code runs (see own_top_level.h).
VALUE top_level_binding();
// Evaluates source text in a copy of the top level's binding, naming it by the file name.
VALUE evaluate(std::string_view source, std::string_view file_name);
// Runs source text as Ruby runs a script's file, at the top level of the TOPLEVEL_BINDING in force: in a frame
// named <main> with local variables of its own, where a top-level `return` ends it, and with the file's name as `$0`.
// What the parser and the compiler find wrong is written to $stderr as for a script; a SyntaxError that the parser's
// messages are already written for is marked so, and told no more at the program's end.
VALUE run_as_script(std::string_view source, std::string_view file_name);
// A binding of the top level whose local variables are its own.
VALUE copy_of_top_level();
// Evaluates the source, a file name and a line, in the binding.
VALUE evaluate_with(VALUE binding, const VALUE (&arguments)[3]);

} // namespace Tessarine
