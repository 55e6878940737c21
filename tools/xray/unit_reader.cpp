/*
 * Reads one compilation unit into a DebugInfo. The file table comes first because line rows and
 * places find their files by index in it. Then collect walks the classes and namespaces, tells the
 * speller what lies in what, and queues the definitions that read_class and read_function take up
 * afterwards. A file outside the project is a null in files_: classes and functions declared there
 * are dropped, but its line rows stay. The rows point at strings inside info_.files, and these
 * pointers survive the move out of read(), since moving a set keeps its nodes.
 */
#include "tools/xray/unit_reader.h"

#include <algorithm>

#include "tools/xray/writer/cpp_names.h"

namespace {

// The slash at the end keeps a folder such as "library/" from passing for "lib/".
constexpr std::string_view PROJECT_FOLDERS[] = {"apps/", "boot/", "lib/", "os/"};

// `this` is a parameter that the compiler marks as artificial. Free functions and static methods
// have none, so both count as static.
bool takes_this(const Die& function) {
    const std::vector<Die> children = function.declaration().children();
    return std::ranges::any_of(children, [](const Die& child) {
        return child.tag() == DW_TAG_formal_parameter && child.has(DW_AT_artificial);
    });
}

} // namespace

DebugInfo UnitReader::read() && {
    read_file_table();
    read_line_table();
    collect(unit_);
    for (const Die& entry : classes_)
        read_class(entry);
    for (const Die& entry : functions_)
        read_function(entry);
    return std::move(info_);
}

void UnitReader::read_file_table() {
    Dwarf_Files* table;
    size_t count = 0;
    dwarf_getsrcfiles(unit_.raw(), &table, &count);
    // Files of libraries are added as nulls rather than left out, so that the indices stay those
    // that the unit uses.
    for (size_t index = 0; index < count; ++index)
        files_.push_back(project_file(dwarf_filesrc(table, index, nullptr, nullptr)));
}

void UnitReader::read_line_table() {
    Dwarf_Lines* table;
    size_t count = 0;
    dwarf_getsrclines(unit_.raw(), &table, &count);
    for (size_t index = 0; index < count; ++index) {
        Dwarf_Line* row = dwarf_onesrcline(table, index);
        Dwarf_Addr address;
        Dwarf_Files* files;
        size_t file;
        int line;
        bool ends_sequence;
        dwarf_lineaddr(row, &address);
        dwarf_line_file(row, &files, &file);
        dwarf_lineno(row, &line);
        dwarf_lineendsequence(row, &ends_sequence);
        // The row that ends a sequence stands at the first address after the code and describes no
        // instruction.
        if (!ends_sequence)
            info_.rows.push_back({address, files_.at(file), line});
    }
}

// All scopes must be known before any name is spelled: an entry can refer to a later one.
void UnitReader::collect(const Die& scope) {
    for (const Die& entry : scope.children()) {
        // Entries directly in the unit get no scope, and that is how scope_of tells that something
        // is global.
        if (scope.tag() != DW_TAG_compile_unit)
            speller_.set_scope(entry, scope);
        if (entry.is_class() || entry.tag() == DW_TAG_namespace)
            collect(entry);
        // A declaration is skipped only now that its scope is set, because the definition finds
        // its class through it. The test must be has_own: has() would follow the definition's link
        // to the declaration, find the mark there and drop the definition as well.
        if (entry.has_own(DW_AT_declaration))
            continue;
        if (entry.is_class())
            classes_.push_back(entry);
        else if (entry.tag() == DW_TAG_subprogram)
            functions_.push_back(entry);
    }
}

void UnitReader::read_class(const Die& entry) {
    const auto place = place_of(entry);
    if (!place || entry.name().empty() || entry.name().starts_with('<'))
        return;
    DebugInfo::Class found{.place = *place};
    for (const Die& member : entry.children()) {
        if (member.tag() == DW_TAG_inheritance)
            found.bases.push_back(scope_named(member.follow(DW_AT_type).value()));
        else if (member.tag() == DW_TAG_member && !member.has(DW_AT_artificial) && !member.name().empty())
            found.fields.push_back(std::string(member.name()) + ": " + speller_.type_of(member));
    }
    // Instances of a template share one key, as scope_named cuts off their arguments. The first
    // one read provides the bases and fields.
    info_.classes.emplace(scope_named(entry), std::move(found));
}

void UnitReader::read_function(const Die& entry) {
    const auto place = place_of(entry);
    if (!place || entry.has(DW_AT_artificial)) // What the compiler wrote has no text.
        return;
    const auto owner = speller_.scope_of(entry);
    const bool is_static = !takes_this(entry);
    if (!owner && !is_static) // The methods of a function's own classes fold into it, like its lambdas.
        return;

    // Entries with the same place and column share one Function. Of f<int> and f<double>, the
    // first read gives the name, owner and signature, and both add the addresses where their code
    // starts.
    const auto [found, is_new] = info_.functions.try_emplace({*place, entry.number(DW_AT_decl_column)});
    DebugInfo::Function& function = found->second;
    if (is_new)
        function = {.name = CppNames::without_template_arguments(CppNames::readable_type(entry.name())),
                    .owner = owner ? scope_named(*owner) : DebugInfo::Scope(),
                    .in_namespace = !owner || !owner->is_class(),
                    .is_static = is_static,
                    .signature = speller_.signature(entry)};
    // has() also finds the attribute through an abstract origin, and once the flag is set no later
    // entry clears it.
    function.inlined_somewhere |= entry.has(DW_AT_inline);
    for (const CodeRange range : entry.code_ranges())
        function.entries.insert(range.start);
    read_inline_calls(entry);
}

void UnitReader::read_inline_calls(const Die& block) {
    for (const Die& entry : block.children()) {
        if (entry.tag() == DW_TAG_lexical_block)
            read_inline_calls(entry);
        else if (entry.tag() == DW_TAG_inlined_subroutine)
            for (const auto [start, end] : entry.code_ranges())
                if (start < end)
                    info_.inline_calls.try_emplace(start, end, static_cast<int>(entry.number(DW_AT_call_line)));
    }
}

// The build has the root of the tree recorded as ".". Other paths are absolute, or relative to the build folder.
const std::string* UnitReader::project_file(std::string_view recorded_path) {
    // With the root /src and the build folder /src/build, "./lib/a.cpp" and "../lib/a.cpp" both
    // become "lib/a.cpp". An absolute path replaces what stands before it in the join, and one
    // outside the root comes out with a leading ".." that matches no project folder.
    const std::filesystem::path start = recorded_path.starts_with("./") ? "." : unit_.text(DW_AT_comp_dir);
    const std::string path = (source_root_ / start / recorded_path).lexically_normal().lexically_relative(source_root_);
    const bool ours = std::ranges::any_of(PROJECT_FOLDERS, [&](auto folder) { return path.starts_with(folder); });
    return ours ? &*info_.files.insert(path).first : nullptr;
}

std::optional<SourcePlace> UnitReader::place_of(const Die& entry) const {
    const uint64_t file = entry.number(DW_AT_decl_file);
    const int line = static_cast<int>(entry.number(DW_AT_decl_line));
    // number() gives 0 for a missing line, so entries without a recorded place end here.
    if (line == 0 || file >= files_.size() || !files_[file])
        return std::nullopt;
    return SourcePlace{*files_[file], line};
}

DebugInfo::Scope UnitReader::scope_named(const Die& entry) const {
    DebugInfo::Scope named{CppNames::without_template_arguments(speller_.qualified_name(entry))};
    // qualified_name leaves unnamed scopes out, so two classes `A` in unnamed namespaces of
    // different units would get the same key. If a scope at any level around the class has no
    // name, the unit's file name is added: {"A", "main.cpp"}.
    if (entry.is_class())
        for (auto scope = speller_.scope_of(entry); scope; scope = speller_.scope_of(*scope))
            if (scope->name().empty())
                named.local_to = std::filesystem::path(unit_.name()).filename();
    return named;
}
