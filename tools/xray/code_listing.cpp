/*
 * Lists the assembly of a method, piece by piece, with labels, names and source lines. All jump
 * targets are numbered before the first row is written, because a jump may lead forward or into
 * another piece. The finished rows are moved out, so a listing serves for one call and rows()
 * demands an expiring object.
 */
#include "tools/xray/code_listing.h"

#include <algorithm>
#include <utility>

#include <fmt/core.h>

#include "lib/base/text.h"
#include "tools/xray/writer/cpp_names.h"

std::vector<std::string> CodeListing::rows(std::span<const CodeRange> pieces) && {
    number_labels(pieces);
    for (const CodeRange piece : pieces)
        add_piece(piece);
    return std::move(rows_);
}

void CodeListing::number_labels(std::span<const CodeRange> pieces) {
    // The set sorts the targets and drops repeats, so labels count upward by address within a
    // piece. A jump to the start of its own piece adds none, as the piece's name already stands
    // there.
    std::set<uint64_t> targets;
    for (const CodeRange piece : pieces)
        for (const auto& instruction : disassembly_.within(piece))
            if (instruction.is_branch() && instruction.target != piece.start && !instruction.text.starts_with("call"))
                targets.insert(instruction.target);
    // Only targets inside one of the pieces get a label; spell names the others by their symbol.
    for (const CodeRange piece : pieces)
        for (auto target = targets.lower_bound(piece.start); target != targets.lower_bound(piece.end); ++target)
            labels_.emplace(*target, labels_.size() + 1);
}

void CodeListing::add_piece(CodeRange piece) {
    if (!rows_.empty())
        rows_.push_back("\t");
    rows_.push_back(
        fmt::format("\t{}: // at {:#x}", CppNames::of_symbol(info_.symbols.at(piece.start).name), piece.start));
    // Starting from 0 in each piece makes its first known line appear even if the previous piece
    // ended on the same one.
    int shown_line = 0;
    for (const auto& instruction : disassembly_.within(piece)) {
        if (const auto label = labels_.find(instruction.address); label != labels_.end())
            rows_.push_back(fmt::format("\t.L{}:", label->second));
        const int line = source_line(instruction.address, piece);
        // A line of 0 stops the test before the exchange, so the last shown line is remembered:
        // 12, 0, 12 prints 12 once.
        const bool new_line = line != 0 && line != std::exchange(shown_line, line);
        rows_.push_back(fmt::format("{}\t  {}", new_line ? std::to_string(line) : "", spell(instruction)));
    }
}

std::string CodeListing::spell(const Disassembly::Instruction& instruction) const {
    const auto& [address, text, target, symbol] = instruction;
    if (target == 0)
        return std::string(text);
    // An offset from the nearest symbol says nothing: most constants have none of their own.
    const std::string meant =
        Text::contains(symbol, "+") ? fmt::format("{:#x}", target) : CppNames::of_symbol(std::string(symbol));
    if (!instruction.is_branch())
        return fmt::format("{} // {}", Text::rstrip(text.substr(0, text.rfind('#'))), meant);
    const auto label = labels_.find(target);
    return std::string(text) + (label == labels_.end() ? meant : fmt::format(".L{}", label->second));
}

// Code from another file counts as the line whose call put it inline.
int CodeListing::source_line(uint64_t address, CodeRange piece) const {
    // The first row past the address is found, so the one before it covers the address. A row from
    // before the piece or from another file does not count, and the search goes on among the
    // inline calls.
    const auto next_row = std::ranges::upper_bound(info_.rows, address, {}, &DebugInfo::LineRow::address);
    if (next_row != info_.rows.begin())
        if (const auto& row = *std::prev(next_row); row.address >= piece.start && row.file && *row.file == file_)
            return row.line;
    const auto next_call = info_.inline_calls.upper_bound(address);
    if (next_call == info_.inline_calls.begin())
        return 0;
    const DebugInfo::InlineCall& call = std::prev(next_call)->second;
    // The end is exclusive: a call covering 0x10 to 0x20 does not claim 0x20.
    return address < call.end ? call.line : 0;
}
