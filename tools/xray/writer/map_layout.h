#pragma once

#include "apps/xray/data/graph_map_data.h"

// Gives every node its place, and answers how many communities there are. Ids and communities count from 0.
//
// Each community is a disc of evenly spread seats, one for every node. The discs are packed next to those that
// they have most to do with, and nodes then swap seats for as long as that shortens their edges. Nothing is random.
int lay_out_map(std::span<GraphMapNode> nodes, std::span<const GraphMapEdge> edges);
