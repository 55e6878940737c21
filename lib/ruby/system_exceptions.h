#pragma once

#include <string_view>

#include <ruby.h>

namespace Tessarine {

// The exception classes that the system raises by name, as the interpreter had them at boot. A program may remove,
// replace or redefine the constant, or wrap the class's `new`, `initialize` or `exception`: what the system raises in
// another program's call, or in its own work, is still the class it started with, made without calling any of them.
void keep_exception_classes();
// The class by that name at boot, or RuntimeError for a name it did not have.
VALUE exception_class(std::string_view name);
// Raises an exception of the class by that name at boot, with the message, as the interpreter raises its own.
[[noreturn]] void raise_as_at_boot(std::string_view class_name, std::string_view message);

} // namespace Tessarine
