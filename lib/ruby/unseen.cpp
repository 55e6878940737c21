#include "lib/ruby/unseen.h"

#include <new>
#include <unordered_set>

#include <ruby.h>

extern "C" {
// Asked of each object that ObjectSpace would show (scripts/ruby-patches/): true keeps it out of sight.
extern int (*rb_objspace_unseen_p)(VALUE object);
}

namespace Tessarine::Unseen {
namespace {

Raw hidden_class = RAW_NIL;
std::unordered_set<Raw> hidden;

// The attribute that an object hidden for good carries, which Ruby code has no name for.
ID hidden_for_good = 0;

int unseen(VALUE object) {
    return static_cast<int>(
        (hidden_class != RAW_NIL && (object == hidden_class || RBASIC_CLASS(object) == hidden_class)) ||
        (!hidden.empty() && hidden.contains(object)) ||
        (hidden_for_good && FL_TEST_RAW(object, FL_EXIVAR) && rb_ivar_defined(object, hidden_for_good)));
}

} // namespace

void hide_instances_of(Raw class_of_them) {
    hidden_class = class_of_them;
    rb_objspace_unseen_p = unseen;
}

void hide(Raw object) noexcept {
    rb_objspace_unseen_p = unseen;
    try {
        hidden.insert(object);
    } catch (const std::bad_alloc&) {
    }
}

void show(Raw object) noexcept {
    hidden.erase(object);
}

void hide_for_good(Raw object) {
    if (!hidden_for_good)
        hidden_for_good = rb_intern("__unseen__");
    rb_ivar_set(object, hidden_for_good, Qtrue);
    rb_objspace_unseen_p = unseen;
}

} // namespace Tessarine::Unseen
