#pragma once

#include <filesystem>

#include "tools/xray/debug_info.h"
#include "tools/xray/type_speller.h"

// Picks the project's classes, functions and line numbers out of one compilation unit.
class UnitReader {
public:
    UnitReader(const Die& unit, const std::filesystem::path& source_root) : unit_(unit), source_root_(source_root) {}

    DebugInfo read() &&;

private:
    void read_file_table();
    void read_line_table();
    void collect(const Die& scope);
    void read_class(const Die& entry);
    void read_function(const Die& entry);
    void read_inline_calls(const Die& block);

    // None for a library's file.
    const std::string* project_file(std::string_view recorded_path);
    std::optional<SourcePlace> place_of(const Die& entry) const;
    DebugInfo::Scope scope_named(const Die& entry) const;

    Die unit_;
    std::filesystem::path source_root_;
    std::vector<const std::string*> files_; // by the unit's own numbers
    TypeSpeller speller_;
    std::vector<Die> classes_, functions_;
    DebugInfo info_;
};
