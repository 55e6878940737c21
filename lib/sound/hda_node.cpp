/*
 * Walks a codec's node tree by sending verbs over a shared link and unpacking the 32-bit answers.
 * Questions and settings alike pass through send(), which adds the codec and node numbers. Nothing
 * is cached here, so each call to children() or connections() asks the codec again.
 */
#include "lib/sound/hda_node.h"

#include <algorithm>

#include "lib/base/numbers.h"

namespace {

constexpr int NODE_IDS = 256;
constexpr uint32_t LONG_FORM = 1 << 7, LIST_LENGTH = 0x7F;

// An entry whose top bit is set stands for every node after the previous entry's, up to its own.
void add_connection(std::vector<int>& sources, uint32_t entry, int bits) {
    // With 8-bit entries the flag is 0x80: after node 3, the entry 0x86 adds 4, 5 and 6.
    const uint32_t range_flag = 1 << (bits - 1);
    const int node = entry & (range_flag - 1);
    // A range needs an earlier, lower node to start from. Without one the entry counts as a single
    // node.
    if (!(entry & range_flag) || sources.empty() || node <= sources.back())
        return sources.push_back(node);
    while (sources.back() < node && count_of(sources) < HDANode::MOST_CONNECTIONS)
        sources.push_back(sources.back() + 1);
}

} // namespace

uint32_t HDANode::send(Verb verb, uint16_t payload) const {
    return link_->command(codec_, id_, static_cast<uint32_t>(verb) | payload);
}

std::vector<HDANode> HDANode::children() const {
    const uint32_t range = parameter(Parameter::NODE_COUNT);
    const int first = range >> 16 & 0xFF, count = range & 0xFF;
    std::vector<HDANode> nodes;
    for (int id = first; id < std::min(first + count, NODE_IDS); ++id)
        nodes.emplace_back(link_, codec_).id_ = id;
    return nodes;
}

std::vector<int> HDANode::connections() const {
    const uint32_t form = parameter(Parameter::CONNECTION_LIST_LENGTH);
    const int length = std::min<int>(form & LIST_LENGTH, MOST_CONNECTIONS);
    const int bits = form & LONG_FORM ? 16 : 8, per_answer = 32 / bits;
    std::vector<int> sources;
    uint32_t entries = 0;
    for (int index = 0; index < length; ++index, entries >>= bits) {
        // One answer packs four short entries or two long ones, so short ones are fetched at index
        // 0, 4, 8 and so on.
        if (index % per_answer == 0)
            entries = send(Verb::GET_CONNECTION_LIST, index);
        add_connection(sources, entries, bits);
    }
    return sources;
}
