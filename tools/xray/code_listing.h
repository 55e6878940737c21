#pragma once

#include "tools/xray/debug_info.h"
#include "tools/xray/disassembly.h"

// The assembly of one method as the X-ray shows it: each piece under its name and address, labels for its own jumps,
// plain names for what it calls, and the source line wherever that changes.
class CodeListing {
public:
    CodeListing(const DebugInfo& info, const Disassembly& disassembly, const std::string& file)
        : info_(info), disassembly_(disassembly), file_(file) {}

    std::vector<std::string> rows(std::span<const CodeRange> pieces) &&;

private:
    void number_labels(std::span<const CodeRange> pieces);
    void add_piece(CodeRange piece);
    std::string spell(const Disassembly::Instruction& instruction) const;
    // In the method's file; 0 if the instruction has none there.
    int source_line(uint64_t address, CodeRange piece) const;

    const DebugInfo& info_;
    const Disassembly& disassembly_;
    const std::string& file_;
    std::map<uint64_t, int> labels_;
    std::vector<std::string> rows_;
};
