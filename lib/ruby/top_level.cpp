#include "lib/ruby/top_level.h"

#include "lib/ruby/kept_methods.h"

// The text of a program about to be evaluated, whose parse keeps its lines; the parse takes it back.
extern "C" VALUE ruby_eval_keeping_script_lines;

namespace Tessarine {
namespace {

VALUE top_level = Qnil;
// What the system evaluates with, whatever a program has made of them since.
KeptMethod copy = nullptr, evaluate_in = nullptr;

} // namespace

void keep_top_level() {
    rb_gc_register_address(&top_level);
    top_level = rb_const_get(rb_cObject, rb_intern("TOPLEVEL_BINDING"));
    copy = kept_method(rb_cBinding, "dup");
    evaluate_in = kept_method(rb_cBinding, "eval");
}

VALUE top_level_binding() {
    return top_level;
}

VALUE evaluate(std::string_view source, std::string_view file_name) {
    const VALUE arguments[] = {rb_utf8_str_new(source.data(), static_cast<long>(source.size())),
                               rb_utf8_str_new(file_name.data(), static_cast<long>(file_name.size())), RB_INT2FIX(1)};
    return evaluate_with(copy_of_top_level(), arguments);
}

VALUE evaluate_program(std::string_view source, std::string_view file_name) {
    const VALUE arguments[] = {rb_utf8_str_new(source.data(), static_cast<long>(source.size())),
                               rb_utf8_str_new(file_name.data(), static_cast<long>(file_name.size())), RB_INT2FIX(1)};
    const VALUE binding = copy_of_top_level();
    // Nothing runs between this and the parse of the text, which takes it back, and no other task runs meanwhile.
    // Should the parse never come, the text is let go of here, before any other string could be where it was.
    struct Unnamed {
        VALUE text;
        ~Unnamed() {
            if (ruby_eval_keeping_script_lines == text)
                ruby_eval_keeping_script_lines = Qfalse;
        }
    } unnamed{ruby_eval_keeping_script_lines = arguments[0]};
    return evaluate_with(binding, arguments);
}

VALUE copy_of_top_level() {
    return call_kept(top_level, copy, 0, nullptr);
}

VALUE evaluate_with(VALUE binding, const VALUE (&arguments)[3]) {
    return call_kept(binding, evaluate_in, 3, arguments);
}

} // namespace Tessarine
