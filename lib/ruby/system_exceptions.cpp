#include "lib/ruby/system_exceptions.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "lib/ruby/plain_raise.h"

namespace Tessarine {
namespace {

// By name, in order, every class of Exception's that Object held as the interpreter started.
std::vector<std::pair<std::string, VALUE>> at_boot;

} // namespace

void keep_exception_classes() {
    const VALUE names = rb_mod_constants(0, nullptr, rb_cObject);
    for (long index = 0; index < RARRAY_LEN(names); ++index) {
        const ID name = SYM2ID(RARRAY_AREF(names, index));
        const VALUE found = rb_const_get_at(rb_cObject, name);
        if (!RB_TYPE_P(found, T_CLASS) || rb_class_inherited_p(found, rb_eException) != Qtrue)
            continue;
        // Kept for good, so that a program that removes the constant leaves the class, and its address, as it was.
        rb_gc_register_mark_object(found);
        at_boot.emplace_back(rb_id2name(name), found);
    }
    std::ranges::sort(at_boot);
}

VALUE exception_class(std::string_view name) {
    const auto found =
        std::ranges::lower_bound(at_boot, name, {}, [](const auto& entry) -> std::string_view { return entry.first; });
    return found != at_boot.end() && found->first == name ? found->second : rb_eRuntimeError;
}

void raise_as_at_boot(std::string_view class_name, std::string_view message) {
    plain_raise(plain_exception(exception_class(class_name), message.data(), static_cast<long>(message.size())), false);
}

} // namespace Tessarine
