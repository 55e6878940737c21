/*
 * Runs objdump over the whole image, keeps its output as one string and cuts that into
 * instructions. The instructions hold views into output_, so the string must neither change nor
 * move while they are in use. Lookups are binary searches and need the instructions in ascending
 * order of address, which is the order in which parse_line is given them.
 */
#include "tools/xray/disassembly.h"

#include <algorithm>
#include <cstdio>

#include "lib/base/error.h"
#include "lib/base/text.h"

namespace {

// Nothing can be escaped inside single quotes, so a quote in the text closes the word, adds an
// escaped quote and opens the word again: a'b becomes 'a'\''b'.
std::string shell_word(std::string_view text) {
    return "'" + Text::replace_all(text, "'", "'\\''") + "'";
}

std::string output_of(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[BUFSIZ];
    while (const size_t count = pipe ? std::fread(buffer, 1, sizeof buffer, pipe) : 0)
        output.append(buffer, count);
    if (!pipe || pclose(pipe) != 0)
        throw ArgumentError("{} failed", command);
    return output;
}

} // namespace

Disassembly::Disassembly(const std::string& objdump, const std::string& image_path)
    : output_(output_of(shell_word(objdump) + " -d -z -w -M intel --no-show-raw-insn " + shell_word(image_path))) {
    const std::string_view output = output_;
    for (size_t at = 0, end; (end = output.find('\n', at)) != output.npos; at = end + 1)
        parse_line(output.substr(at, end - at));
}

std::span<const Disassembly::Instruction> Disassembly::within(CodeRange range) const {
    const auto at = [this](uint64_t address) {
        return std::ranges::lower_bound(instructions_, address, {}, &Instruction::address);
    };
    return {at(range.start), at(range.end)};
}

// "  4d6fa7:\tjl     4d702f <_ZN6Raster4plotEiiji+0x8f>"
void Disassembly::parse_line(std::string_view line) {
    // Headings and blank lines have no colon followed by a tab and are passed over.
    const size_t colon = line.find(":\t");
    if (colon == line.npos)
        return;
    Instruction instruction{static_cast<uint64_t>(Text::to_i(line, 16)), Text::rstrip(line.substr(colon + 2))};
    if (const std::string_view text = instruction.text; text.ends_with('>')) {
        // In "jl     4d702f <_ZN6Raster4plotEiiji+0x8f>", `symbol` is the position of '<' and
        // `symbol - 2` the last digit of the address, so the search backwards stops at the space
        // before 4d702f. The text becomes "jl     ", the target 0x4d702f, and the symbol loses its
        // brackets.
        const size_t symbol = text.rfind('<'), target = text.rfind(' ', symbol - 2) + 1;
        instruction.text = text.substr(0, target);
        instruction.target = Text::to_i(text.substr(target), 16);
        instruction.symbol = text.substr(symbol + 1, text.size() - symbol - 2);
    }
    instructions_.push_back(instruction);
}
