#include "lib/ruby/top_level.h"

namespace Tessarine {
namespace {

VALUE top_level = Qnil;

} // namespace

void keep_top_level() {
    rb_gc_register_address(&top_level);
    top_level = rb_const_get(rb_cObject, rb_intern("TOPLEVEL_BINDING"));
}

VALUE top_level_binding() {
    return top_level;
}

VALUE evaluate(std::string_view source, std::string_view file_name) {
    const VALUE arguments[] = {rb_utf8_str_new(source.data(), static_cast<long>(source.size())),
                               rb_utf8_str_new(file_name.data(), static_cast<long>(file_name.size())), RB_INT2FIX(1)};
    return rb_funcallv(rb_funcallv(top_level, rb_intern("dup"), 0, nullptr), rb_intern("eval"), 3, arguments);
}

} // namespace Tessarine
