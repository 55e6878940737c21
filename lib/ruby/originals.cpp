#include "lib/ruby/originals.h"

extern "C" {
// Takes an object out of ObjectSpace's sight.
VALUE rb_obj_hide(VALUE object);
}

namespace Tessarine {

VALUE hidden_original(VALUE module, const char* name) {
    return rb_obj_hide(rb_obj_method(module, ID2SYM(rb_intern(name))));
}

} // namespace Tessarine
