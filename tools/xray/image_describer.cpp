#include "tools/xray/image_describer.h"

#include <algorithm>
#include <fstream>

#include "apps/xray/data/xray_data.h"
#include "lib/base/error.h"
#include "lib/base/text.h"
#include "tools/xray/code_listing.h"

namespace {

// Whether a symbol can be the code of a lambda: one local to a function, or the call through a std::function that has
// taken the lambda in.
bool may_be_lambda(std::string_view symbol) {
    const bool in_library =
        symbol.starts_with("_ZZNSt") || symbol.starts_with("_ZZNKSt") || symbol.starts_with("_ZZSt");
    return (symbol.starts_with("_ZZ") && !in_library) ||
           (symbol.starts_with("_ZNSt17_Function_handler") && Text::contains(symbol, "9_M_invoke") &&
            Text::contains(symbol, "Ul"));
}

} // namespace

ImageDescription ImageDescriber::describe() && {
    add_classes();
    find_routines();
    fold_lambdas();
    for (const Routine& routine : routines_) {
        if (routine.owner != routine.key.place.file)
            add_method(routine);
        add_calls(routine);
    }
    for (auto& [name, described] : image_.classes)
        if (described.is_module)
            place_module(name, described);
    return std::move(image_);
}

void ImageDescriber::add_classes() {
    std::multiset<std::string> names;
    for (const auto& [scope, found] : info_.classes)
        names.insert(scope.name);
    for (const auto& [scope, found] : info_.classes) {
        const bool ambiguous = names.count(scope.name) > 1 && !scope.local_to.empty();
        class_names_[scope] = ambiguous ? fmt::format("{} ({})", scope.name, scope.local_to) : scope.name;
    }
    for (const auto& [scope, found] : info_.classes) {
        auto& described = image_.classes[class_names_.at(scope)] = {.place = found.place, .fields = found.fields};
        // One instance of a template may inherit from another.
        for (const DebugInfo::Scope& base : found.bases)
            if (base != scope && class_names_.contains(base))
                described.bases.push_back(class_names_.at(base));
    }
}

void ImageDescriber::find_routines() {
    for (const auto& [key, function] : info_.functions) {
        // Calling a constructor is enough to get it an entry, which then points at its declaration.
        const auto definition = source(key.place.file).definition_at(key.place.line);
        if (!definition)
            continue;
        std::string owner = key.place.file;
        if (!function.in_namespace && class_names_.contains(function.owner)) {
            owner = class_names_.at(function.owner);
        } else if (function.in_namespace && !function.owner.name.empty()) {
            owner = function.owner.name;
            image_.classes[owner].is_module = true;
        }
        routines_.push_back({key, function, *definition, owner});
        for (const uint64_t entry : function.entries)
            claim(routines_.back(), entry);
    }
}

// A lambda belongs to the function that holds its first line.
void ImageDescriber::fold_lambdas() {
    for (const auto& [entry, symbol] : info_.symbols) {
        if (!may_be_lambda(symbol.name))
            continue;
        auto row = std::ranges::lower_bound(info_.rows, entry, {}, &DebugInfo::LineRow::address);
        const auto end = std::ranges::lower_bound(info_.rows, entry + symbol.size, {}, &DebugInfo::LineRow::address);
        for (; row != end && !owners_.contains(entry); ++row) {
            // Other functions are put inline into a lambda, but only its own is named in its symbol.
            Routine* routine = row->file ? routine_around({*row->file, row->line}) : nullptr;
            if (routine && Text::contains(symbol.name, routine->function.name))
                claim(*routine, entry);
        }
    }
}

ImageDescriber::Routine* ImageDescriber::routine_around(const SourcePlace& place) {
    const auto next = std::ranges::upper_bound(routines_, place, {}, [](auto& routine) { return routine.key.place; });
    if (next == routines_.begin())
        return nullptr;
    Routine& routine = *std::prev(next);
    return routine.key.place.file == place.file && place.line <= routine.definition.last_line ? &routine : nullptr;
}

// Without a symbol, it is a copy of an inline function that the linker has dropped.
void ImageDescriber::claim(Routine& routine, uint64_t entry) {
    const auto symbol = info_.symbols.find(entry);
    if (symbol != info_.symbols.end() && owners_.emplace(entry, routine.owner).second)
        routine.pieces.push_back({entry, entry + symbol->second.size});
}

void ImageDescriber::add_method(const Routine& routine) {
    const std::string& file = routine.key.place.file;
    const auto [first_line, line, last_line] = routine.definition;
    // The function's own symbol is the shortest: those of its cold paths and its lambdas contain it.
    std::vector<CodeRange> pieces = routine.pieces;
    std::ranges::stable_sort(pieces, {}, [this](CodeRange piece) { return info_.symbols.at(piece.start).name.size(); });
    int code_bytes = 0;
    for (const auto [start, end] : pieces)
        code_bytes += static_cast<int>(end - start);

    image_.classes.at(routine.owner)
        .methods.push_back(
            {.name = std::string(routine.function.is_static ? XrayMethod::SELF : "") + routine.function.name,
             .signature = routine.function.signature,
             .place = {file, line},
             .first_line = first_line,
             .source_text = std::string(source(file).lines(first_line, last_line)),
             .code_bytes = code_bytes,
             .inlined = pieces.empty() && routine.function.inlined_somewhere,
             .generated = CodeListing(info_, disassembly_, file).rows(pieces)});
}

void ImageDescriber::add_calls(const Routine& routine) {
    for (const CodeRange piece : routine.pieces)
        for (const auto& instruction : disassembly_.within(piece))
            if (const auto callee = owners_.find(instruction.target);
                instruction.is_branch() && callee != owners_.end())
                ++image_.calls[{routine.owner, callee->second}];
}

// A namespace is opened in many files. Its place is in the one with most of its functions.
void ImageDescriber::place_module(const std::string& name, ImageDescription::Class& described) {
    std::map<std::string, int> counts;
    for (const auto& method : described.methods)
        ++counts[method.place.file];
    const std::string& file = std::ranges::max_element(counts, {}, [](auto& count) { return count.second; })->first;
    described.place = {file, source(file).line_beginning("namespace " + name.substr(name.rfind(':') + 1) + " ")};
}

const SourceFile& ImageDescriber::source(const std::string& file) {
    if (const auto known = sources_.find(file); known != sources_.end())
        return known->second;
    std::ifstream stream(source_root_ + "/" + file);
    if (!stream)
        throw ArgumentError("cannot read {}", file);
    return sources_.emplace(file, std::string(std::istreambuf_iterator<char>(stream), {})).first->second;
}
