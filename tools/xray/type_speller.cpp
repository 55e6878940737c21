/*
 * Turns type entries into C++ text by recursion: a pointer, reference, qualifier or array adds its
 * part to the spelling of the type that it refers to, until a named type ends the chain. Names get
 * their outer scopes from scopes_, so set_scope must have been called for an entry's declaration
 * before it is spelled; otherwise it looks as if it were global. CppNames::readable_type is
 * applied to finished spellings, in type_of and signature, not at each step.
 */
#include "tools/xray/type_speller.h"

#include <fmt/core.h>

#include "lib/base/text.h"
#include "tools/xray/writer/cpp_names.h"

namespace {

std::string array_bounds(const Die& array) {
    std::string bounds;
    // There is one child for each dimension, and its upper bound is the last index, not the size:
    // int[2][3] has the bounds 1 and 2 and gives "[2][3]".
    for (const Die& range : array.children())
        bounds += range.has(DW_AT_upper_bound) ? fmt::format("[{}]", range.number(DW_AT_upper_bound) + 1) : "[]";
    return bounds;
}

} // namespace

std::optional<Die> TypeSpeller::scope_of(const Die& entry) const {
    // A method defined outside its class is an entry outside it too, so the lookup goes by its
    // declaration, which lies in the class.
    const auto found = scopes_.find(entry.declaration().offset());
    return found == scopes_.end() ? std::nullopt : std::optional(found->second);
}

std::string TypeSpeller::qualified_name(const Die& entry) const {
    const auto scope = scope_of(entry);
    const std::string outer = scope ? CppNames::without_template_arguments(qualified_name(*scope)) : "";
    // A scope without a name adds nothing and passes on what is around it: `b` in an unnamed
    // namespace in `a` becomes "a::b".
    return outer + (outer.empty() || entry.name().empty() ? "" : "::") + std::string(entry.name());
}

std::string TypeSpeller::type_of(const Die& entry) const {
    return CppNames::readable_type(spell(entry.follow(DW_AT_type)));
}

std::string TypeSpeller::signature(const Die& function) const {
    return CppNames::readable_type(parameter_list(function.declaration())) + " -> " + type_of(function);
}

std::string TypeSpeller::spell(const std::optional<Die>& type) const {
    // DWARF expresses void by leaving the type out, so a void* is a pointer entry without a
    // target.
    if (!type)
        return "void";
    const auto target = [&] { return spell(type->follow(DW_AT_type)); };
    const auto qualified = [&](const std::string& word) {
        const std::string plain = target();
        // A qualifier of a pointer goes behind the star, others in front: a const pointer to const
        // int gives "const int* const".
        return plain.ends_with('*') ? plain + " " + word : word + " " + plain;
    };
    switch (type->tag()) {
    case DW_TAG_const_type: return qualified("const");
    case DW_TAG_volatile_type: return qualified("volatile");
    case DW_TAG_restrict_type: return target();
    case DW_TAG_pointer_type:
        // The star of a function pointer belongs between the result and the parameters, as in "int
        // (*)(char)", so it cannot just be appended.
        if (const auto function = type->follow(DW_AT_type); function && function->tag() == DW_TAG_subroutine_type)
            return spell(function->follow(DW_AT_type)) + " (*)" + parameter_list(*function);
        return target() + "*";
    case DW_TAG_reference_type: return target() + "&";
    case DW_TAG_rvalue_reference_type: return target() + "&&";
    case DW_TAG_array_type: return target() + array_bounds(*type);
    case DW_TAG_subroutine_type: return target() + parameter_list(*type);
    case DW_TAG_ptr_to_member_type: return target() + " " + spell(type->follow(DW_AT_containing_type)) + "::*";
    default: return type->name().empty() ? "auto" : qualified_name(*type);
    }
}

std::string TypeSpeller::parameter_list(const Die& function) const {
    std::vector<std::string> types;
    for (const Die& child : function.children()) {
        if (child.tag() == DW_TAG_formal_parameter && !child.has(DW_AT_artificial))
            types.push_back(spell(child.follow(DW_AT_type)));
        else if (child.tag() == DW_TAG_GNU_formal_parameter_pack || child.tag() == DW_TAG_unspecified_parameters)
            types.push_back("...");
    }
    return "(" + Text::join(types, ", ") + ")";
}
