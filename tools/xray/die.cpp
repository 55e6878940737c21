/*
 * Wraps libdw's C calls so that an attribute which is missing or of another form gives an empty
 * text, 0 or no entry instead of an error. Lookups go through dwarf_attr_integrate, which also
 * searches the entries linked by abstract origin or specification, and its null for "not found"
 * can go straight into the dwarf_form calls, which fail on it.
 */
#include "tools/xray/die.h"

bool Die::is_class() const {
    return tag() == DW_TAG_class_type || tag() == DW_TAG_structure_type || tag() == DW_TAG_union_type;
}

std::string_view Die::text(unsigned attribute) const {
    Dwarf_Attribute found;
    const char* text = dwarf_formstring(dwarf_attr_integrate(&die_, attribute, &found));
    return text ? text : "";
}

uint64_t Die::number(unsigned attribute) const {
    Dwarf_Attribute found;
    Dwarf_Word number;
    return dwarf_formudata(dwarf_attr_integrate(&die_, attribute, &found), &number) == 0 ? number : 0;
}

std::optional<Die> Die::follow(unsigned attribute) const {
    Dwarf_Attribute found;
    Dwarf_Die target;
    if (!dwarf_formref_die(dwarf_attr_integrate(&die_, attribute, &found), &target))
        return std::nullopt;
    return Die(target);
}

Die Die::declaration() const {
    // Only the entry's own links are followed, one step per call: an out-of-line copy of an inline
    // method leads by its abstract origin to the abstract entry, and that one by its specification
    // to the declaration in the class.
    for (const unsigned link : {DW_AT_abstract_origin, DW_AT_specification})
        if (has_own(link))
            return follow(link).value().declaration();
    return *this;
}

std::vector<Die> Die::children() const {
    std::vector<Die> children;
    Dwarf_Die child;
    // Both calls give 0 only when they have filled in `child`, so the end of the list and an error
    // stop the loop alike.
    for (int end = dwarf_child(&die_, &child); !end; end = dwarf_siblingof(&child, &child))
        children.emplace_back(child);
    return children;
}

std::vector<CodeRange> Die::code_ranges() const {
    std::vector<CodeRange> ranges;
    Dwarf_Addr base, start, end;
    for (ptrdiff_t next = 0; (next = dwarf_ranges(&die_, next, &base, &start, &end)) > 0;)
        ranges.push_back({start, end});
    return ranges;
}
