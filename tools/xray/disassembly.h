#pragma once

#include <span>
#include <string>

#include "tools/xray/die.h"

// An image's instructions, as objdump writes them.
class Disassembly {
public:
    // A call, a jump or an operand relative to the instruction also has the address that it means, and its symbol.
    struct Instruction {
        uint64_t address;
        std::string_view text; // up to that address
        uint64_t target = 0;
        std::string_view symbol; // perhaps with "+0x1f"

        bool is_branch() const { return target != 0 && !text.ends_with("# "); }
    };

    Disassembly(const std::string& objdump, const std::string& image_path);
    Disassembly(const Disassembly&) = delete;

    std::span<const Instruction> within(CodeRange range) const;

private:
    void parse_line(std::string_view line);

    std::string output_;
    std::vector<Instruction> instructions_;
};
