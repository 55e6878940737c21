#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <dwarf.h>
#include <elfutils/libdw.h>

// The addresses from `start` up to, but without, `end`.
struct CodeRange {
    uint64_t start, end;

    auto operator<=>(const CodeRange&) const = default;
};

// One entry of the debug information. An attribute that it lacks is looked for in the entries that it completes.
class Die {
public:
    explicit Die(Dwarf_Die die) : die_(die) {}

    Dwarf_Die* raw() const { return &die_; }
    Dwarf_Off offset() const { return dwarf_dieoffset(&die_); }
    int tag() const { return dwarf_tag(&die_); }
    bool is_class() const;

    bool has(unsigned attribute) const { return dwarf_hasattr_integrate(&die_, attribute); }
    bool has_own(unsigned attribute) const { return dwarf_hasattr(&die_, attribute); }
    std::string_view text(unsigned attribute) const;
    std::string_view name() const { return text(DW_AT_name); }
    // 0 if there is none.
    uint64_t number(unsigned attribute) const;
    std::optional<Die> follow(unsigned attribute) const;

    // The entry that first declared the same thing, which is the one that lies in its class or namespace.
    Die declaration() const;
    std::vector<Die> children() const;
    std::vector<CodeRange> code_ranges() const;

private:
    mutable Dwarf_Die die_; // The library caches in it.
};
