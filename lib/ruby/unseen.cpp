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

int unseen(VALUE object) {
    return static_cast<int>(
        (hidden_class != RAW_NIL && (object == hidden_class || RBASIC_CLASS(object) == hidden_class)) ||
        (!hidden.empty() && hidden.contains(object)));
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

} // namespace Tessarine::Unseen
