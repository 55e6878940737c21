#pragma once

#include "tools/xray/die.h"
#include "tools/xray/writer/image_description.h"

// What an image's debug information and symbols say of the project's own code.
struct DebugInfo {
    // A class or a namespace. Classes of unnamed namespaces can share a name, so their file tells them apart.
    struct Scope {
        std::string name, local_to;

        auto operator<=>(const Scope&) const = default;
    };

    struct Class {
        SourcePlace place;
        std::vector<Scope> bases;
        std::vector<std::string> fields;
    };

    // One definition in the source: every instance of a template is the same function.
    struct FunctionKey {
        SourcePlace place; // of its name
        uint64_t column;

        auto operator<=>(const FunctionKey&) const = default;
    };

    struct Function {
        std::string name;
        Scope owner; // without a name in the global namespace
        bool in_namespace = false, is_static = false, inlined_somewhere = false;
        std::string signature;
        std::set<uint64_t> entries; // where its pieces of machine code start
    };

    struct Symbol {
        std::string name;
        uint64_t size;
    };

    // The code from an address up to the next row came from this line; library code has no file.
    struct LineRow {
        uint64_t address;
        const std::string* file;
        int line;
    };

    // Code that a call on a function's line has put inline.
    struct InlineCall {
        uint64_t end;
        int line;
    };

    // Reads the compilation units on all processors. The result does not depend on which of them comes first.
    static DebugInfo read(const std::string& image_path, const std::string& source_root);

    // What is known already stays.
    void merge(DebugInfo&& later);

    std::map<Scope, Class> classes;
    std::map<FunctionKey, Function> functions;
    std::map<uint64_t, Symbol> symbols; // of functions, by address
    std::set<std::string> files;        // that the rows point to
    std::vector<LineRow> rows;          // by address
    std::map<uint64_t, InlineCall> inline_calls;
};
