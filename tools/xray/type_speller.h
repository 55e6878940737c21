#pragma once

#include <string>
#include <unordered_map>

#include "tools/xray/die.h"

// Spells the names and types of one compilation unit. An entry does not know what it lies in, so this is told.
class TypeSpeller {
public:
    void set_scope(const Die& entry, const Die& scope) { scopes_.emplace(entry.offset(), scope); }
    // The class or namespace around an entry; none in the global namespace and inside functions.
    std::optional<Die> scope_of(const Die& entry) const;

    // With the scopes around it that have names.
    std::string qualified_name(const Die& entry) const;
    // The type of a field or a parameter, or the result type of a function.
    std::string type_of(const Die& entry) const;
    // "(int, Color) -> void"
    std::string signature(const Die& function) const;

private:
    std::string spell(const std::optional<Die>& type) const;
    std::string parameter_list(const Die& function) const;

    std::unordered_map<Dwarf_Off, Die> scopes_;
};
