/*
 * Turns the classes, files and calls of an image into a graph, and writes it as one packed chunk
 * of text rows behind a header. Edges are gathered first, and a node comes into being when an edge
 * first names it. Numbering then makes a node's id its position in the list, which the edges and
 * the layout both rely on, so number_nodes, edges and lay_out_map have to run in that order.
 */
#include "tools/xray/writer/map_blob.h"

#include <algorithm>
#include <tuple>

#include <fmt/core.h>

#include "apps/xray/data/xray_pack.h"
#include "lib/base/numbers.h"
#include "tools/xray/writer/map_layout.h"

namespace {

// A path without a slash is its own folder, as rfind then gives npos.
std::string folder_of(const std::string& path) {
    return path.substr(0, path.rfind('/'));
}

// Collects nodes and edges under the names of classes and the paths of files, and numbers them at the end.
class GraphBuilder {
public:
    explicit GraphBuilder(const ImageDescription& image) : image_(image) {
        // Classes come before calls, so a class that both inherits from another and calls it keeps
        // "inherits".
        for (const auto& [name, described] : image.classes)
            add_class(name, described);
        for (const auto& [ends, count] : image.calls)
            add_edge(ends.first, ends.second, "calls", count);
    }

    std::vector<GraphMapNode> number_nodes() {
        std::map<std::string, int> communities;
        // Pointers into nodes_ stay good, because a std::map does not move its values.
        std::vector<GraphMapNode*> order;
        for (auto& [key, node] : nodes_) {
            // Only enters the folder. Numbers follow the sorted order, so they have to wait until
            // all folders are in.
            communities[folder_of(node.file)];
            order.push_back(&node);
        }
        for (int number = 0; auto& community : communities)
            community.second = number++;
        std::ranges::sort(order, {}, [](auto* node) { return std::tie(node->label, node->file, node->line); });

        std::vector<GraphMapNode> nodes;
        for (GraphMapNode* node : order) {
            // Set in the builder's own node before it is copied, since edges() reads the id there.
            node->id = count_of(nodes);
            node->community = communities.at(folder_of(node->file));
            node->degree = std::max(node->degree, 1);
            nodes.push_back(*node);
        }
        return nodes;
    }

    // Once the nodes have their numbers.
    std::vector<GraphMapEdge> edges() const {
        std::vector<GraphMapEdge> edges;
        // Works on a copy of the edge, so the stored one stays without ids.
        for (auto [ends, edge] : edges_) {
            edge.src = nodes_.at(ends.first).id;
            edge.dst = nodes_.at(ends.second).id;
            edges.push_back(edge);
        }
        std::ranges::sort(edges, {}, [](const GraphMapEdge& edge) { return std::pair(edge.src, edge.dst); });
        return edges;
    }

private:
    void add_class(const std::string& name, const ImageDescription::Class& described) {
        // "A::B" hangs below "A" if the image has such a class. If "A" is a namespace, the file
        // defines "A::B".
        const size_t last_part = name.rfind("::");
        const std::string outer = last_part == name.npos ? "" : name.substr(0, last_part);
        add_edge(image_.classes.contains(outer) ? outer : described.place.file, name, "defines");
        // Several methods in one other file ask for the same edge. add_edge keeps one, so degrees
        // don't grow with the number of methods.
        for (const auto& method : described.methods)
            if (method.place.file != described.place.file)
                add_edge(method.place.file, name, "defines");
        for (const std::string& base : described.bases)
            add_edge(name, base, "inherits");
    }

    // Two nodes keep the first relation found between them.
    void add_edge(const std::string& from, const std::string& to, const char* relation, int weight = 1) {
        const GraphMapEdge edge{.relation = relation, .provenance = "EXTRACTED", .weight = weight};
        // Calls within one class make no edge. The pair is ordered, so A to B and B to A are two
        // edges. Degrees grow by one per edge, whatever its weight.
        if (from != to && edges_.try_emplace({from, to}, edge).second) {
            ++node(from).degree;
            ++node(to).degree;
        }
    }

    GraphMapNode& node(const std::string& key) {
        if (const auto known = nodes_.find(key); known != nodes_.end())
            return known->second;
        const auto found = image_.classes.find(key);
        // A key that is no class is taken for a path: "src/a/b.cpp" is labelled "b.cpp".
        if (found == image_.classes.end())
            return nodes_[key] = {.label = key.substr(key.rfind('/') + 1), .kind = "file", .file = key};
        const auto& [file, line] = found->second.place;
        return nodes_[key] = {
                   .label = key, .kind = found->second.is_module ? "module" : "class", .file = file, .line = line};
    }

    const ImageDescription& image_;
    std::map<std::string, GraphMapNode> nodes_;
    std::map<std::pair<std::string, std::string>, GraphMapEdge> edges_;
};

} // namespace

std::string write_map_blob(const ImageDescription& image) {
    GraphBuilder builder(image);
    std::vector<GraphMapNode> nodes = builder.number_nodes();
    const std::vector<GraphMapEdge> edges = builder.edges();
    // Writes x and y into the nodes, so it must come before their rows.
    const int communities = lay_out_map(nodes, edges);

    std::string body = fmt::format("{}\t{}\t{}\t{}", GraphMapData::MAGIC, nodes.size(), edges.size(), communities);
    for (const GraphMapNode& node : nodes)
        body += fmt::format("\nN\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}\t{}", node.id, node.label, node.kind, node.community,
                            node.degree, node.file, node.line, node.x, node.y);
    for (const GraphMapEdge& edge : edges)
        body += fmt::format("\nE\t{}\t{}\t{}\t{}\t{}", edge.src, edge.dst, edge.relation, edge.provenance, edge.weight);

    const std::string packed = XrayPack::pack(body);
    return XrayBlob::header(GraphMapData::MAGIC, {XrayBlob::HEADER_BYTES, count_of(packed)}) + packed;
}
