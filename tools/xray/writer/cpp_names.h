#pragma once

#include <string>
#include <string_view>

// Turns the names that the compiler records into those that a programmer writes.
namespace CppNames {

// A type without default template arguments and the library's inner namespaces. A Ruby value reads "untyped".
std::string readable_type(std::string_view type);
// "Handle<int>" as "Handle". An operator keeps its own brackets.
std::string without_template_arguments(std::string_view name);
// The qualified name in a symbol, without its parameters and template arguments.
std::string of_symbol(const std::string& symbol);

} // namespace CppNames
