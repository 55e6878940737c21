#include "lib/ruby/top_level.h"

#include "lib/ruby/kept_methods.h"
#include "lib/ruby/own_top_level.h"
#include "lib/ruby/process_settings.h"
#include "lib/ruby/program_owner.h"

// A program's source, run as Ruby runs a script's file (scripts/ruby-patches/).
extern "C" VALUE rb_program_run_main(VALUE source, VALUE path, VALUE toplevel);

namespace Tessarine {
namespace {

// What the system evaluates with, whatever a program has made of them since.
KeptMethod copy = nullptr, evaluate_in = nullptr;

} // namespace

void keep_top_level() {
    own_top_level_keep();
    copy = kept_method(rb_cBinding, "dup");
    evaluate_in = kept_method(rb_cBinding, "eval");
}

VALUE top_level_binding() {
    return own_top_level_binding();
}

VALUE evaluate(std::string_view source, std::string_view file_name) {
    const VALUE arguments[] = {rb_utf8_str_new(source.data(), static_cast<long>(source.size())),
                               rb_utf8_str_new(file_name.data(), static_cast<long>(file_name.size())), RB_INT2FIX(1)};
    return evaluate_with(copy_of_top_level(), arguments);
}

VALUE run_as_script(std::string_view source, std::string_view file_name) {
    const VALUE path = rb_str_new_frozen(rb_utf8_str_new(file_name.data(), static_cast<long>(file_name.size())));
    // As a script's, its `$0` is its file's name, which Ruby also gives as the place of a native call that no line of
    // its code made, such as the `each` of an enumerator's `next`.
    *process_program_name() = path;
    ProgramOwner::give_top_level();
    return rb_program_run_main(rb_utf8_str_new(source.data(), static_cast<long>(source.size())), path,
                               top_level_binding());
}

VALUE copy_of_top_level() {
    ProgramOwner::give_top_level();
    return call_kept(top_level_binding(), copy, 0, nullptr);
}

VALUE evaluate_with(VALUE binding, const VALUE (&arguments)[3]) {
    return call_kept(binding, evaluate_in, 3, arguments);
}

} // namespace Tessarine
