#pragma once

#include "lib/ruby/value.h"

// What ObjectSpace shows no program, besides what the interpreter hides itself: objects of the system's that Ruby still
// calls, such as the finalizers' stand-ins, and those of one program's that another must not reach, such as its
// standard streams.
namespace Tessarine::Unseen {

// The class and every instance of it.
void hide_instances_of(Raw class_of_them);
// The object, until it is shown again. An object that cannot be noted for want of memory stays in sight.
void hide(Raw object) noexcept;
void show(Raw object) noexcept;
// The object, for as long as it lives: the note is the object's own. It raises where there is no memory for it.
void hide_for_good(Raw object);

} // namespace Tessarine::Unseen
