#pragma once

#include "tools/xray/debug_info.h"
#include "tools/xray/disassembly.h"
#include "tools/xray/writer/source_file.h"

// Puts the debug information, the disassembly and the source tree together.
class ImageDescriber {
public:
    ImageDescriber(const DebugInfo& info, const Disassembly& disassembly, std::string source_root)
        : info_(info), disassembly_(disassembly), source_root_(std::move(source_root)) {}

    ImageDescription describe() &&;

private:
    // A function with its text, and all the machine code that came of it.
    struct Routine {
        const DebugInfo::FunctionKey& key;
        const DebugInfo::Function& function;
        SourceFile::Definition definition;
        std::string owner; // its class or module, or else its file
        std::vector<CodeRange> pieces;
    };

    void add_classes();
    void find_routines();
    void fold_lambdas();
    Routine* routine_around(const SourcePlace& place);
    void claim(Routine& routine, uint64_t entry);
    void add_method(const Routine& routine);
    void add_calls(const Routine& routine);
    void place_module(const std::string& name, ImageDescription::Class& described);
    const SourceFile& source(const std::string& file);

    const DebugInfo& info_;
    const Disassembly& disassembly_;
    std::string source_root_;
    std::map<std::string, SourceFile> sources_;
    std::map<DebugInfo::Scope, std::string> class_names_;
    std::vector<Routine> routines_;          // by their places
    std::map<uint64_t, std::string> owners_; // of the pieces of code
    ImageDescription image_;
};
