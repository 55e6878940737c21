#pragma once

#include <span>

#include "apps/xray/data/xray_blob.h"

// A file, class or module, at the place that the build has laid out for it.
struct GraphMapNode {
    int id = 0;
    std::string label, kind;
    int community = 0, degree = 0;
    std::string file;
    int line = 0; // 0 for a file
    int x = 0, y = 0;
};

// A call, a definition or an inheritance between the nodes with two ids, which need not exist.
struct GraphMapEdge {
    int src = 0, dst = 0;
    std::string relation, provenance;
    int weight = 0;
};

// The graph of the map blob: all of it, or nothing if the blob is missing or damaged.
class GraphMapData {
public:
    static constexpr std::string_view MAGIC = "XMAP";
    static constexpr int MAX_OFFSET = 1 << 20, MAX_BODY = 1 << 20;
    static constexpr int MAX_NODES = 100'000, MAX_EDGES = 500'000;

    explicit GraphMapData(std::string_view blob);

    bool present() const { return !nodes_.empty(); }
    std::span<const GraphMapNode> nodes() const { return nodes_; }
    std::span<const GraphMapEdge> edges() const { return edges_; }
    int community_count() const { return community_count_; }

private:
    // Both answer whether the data is valid.
    bool parse_data(std::string_view blob);
    bool parse_rows(const XrayRow& header, std::span<const std::string> rows);

    std::vector<GraphMapNode> nodes_;
    std::vector<GraphMapEdge> edges_;
    int community_count_ = 0;
};
