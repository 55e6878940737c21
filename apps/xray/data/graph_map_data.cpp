/*
 * Turns a blob of text rows into the nodes and edges of a graph, all or nothing. The constructor
 * runs the parser and, on an error or a refusal, empties whatever had been filled in, so a caller
 * finds either the complete graph or an empty one.
 */
#include "apps/xray/data/graph_map_data.h"

#include "lib/base/error.h"
#include "lib/base/numbers.h"

namespace {

// These counts include the tag in field 0, so a node row is "N" and nine values.
constexpr size_t HEADER_FIELDS = 4, NODE_FIELDS = 10, EDGE_FIELDS = 6;

GraphMapNode node_from(const XrayRow& row) {
    return {.id = row.number(1),
            .label = row.text(2),
            .kind = row.text(3),
            .community = row.number(4),
            .degree = row.number(5),
            .file = row.text(6),
            .line = row.number(7),
            .x = row.number(8),
            .y = row.number(9)};
}

GraphMapEdge edge_from(const XrayRow& row) {
    return {.src = row.number(1),
            .dst = row.number(2),
            .relation = row.text(3),
            .provenance = row.text(4),
            .weight = row.number(5)};
}

} // namespace

GraphMapData::GraphMapData(std::string_view blob) {
    bool valid = false;
    // Rows are stored while they are being checked, so a bad row leaves earlier ones behind that
    // must be cleared.
    if (attempt([&] { valid = parse_data(blob); }) || !valid) {
        nodes_.clear();
        edges_.clear();
        community_count_ = 0;
    }
}

bool GraphMapData::parse_data(std::string_view blob) {
    const XrayExtent body = XrayBlob::root(blob, MAGIC);
    if (body.at < XrayBlob::HEADER_BYTES || body.at > MAX_OFFSET || body.length > MAX_BODY)
        return false;
    const std::vector<std::string> rows = XrayBlob::rows(blob, body);
    // The emptiness test has to come first, as front() and subspan(1) both need a row.
    return !rows.empty() && parse_rows(XrayRow(rows.front()), std::span(rows).subspan(1));
}

bool GraphMapData::parse_rows(const XrayRow& header, std::span<const std::string> rows) {
    const int node_count = header.number(1), edge_count = header.number(2);
    community_count_ = header.number(3);
    if (header.text(0) != MAGIC || header.size() != HEADER_FIELDS || node_count > MAX_NODES || edge_count > MAX_EDGES ||
        community_count_ < 0)
        return false;

    for (const std::string& line : rows) {
        const XrayRow row(line);
        if (row.text(0) == "N" && row.size() == NODE_FIELDS)
            nodes_.push_back(node_from(row));
        else if (row.text(0) == "E" && row.size() == EDGE_FIELDS)
            edges_.push_back(edge_from(row));
        else
            return false;
    }
    // The header's counts must match exactly: one that announces 2 nodes and 1 edge needs two "N"
    // rows and one "E" row, in whatever order. A negative count is refused here too.
    return count_of(nodes_) == node_count && count_of(edges_) == edge_count;
}
