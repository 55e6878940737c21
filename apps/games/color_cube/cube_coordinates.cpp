#include "apps/games/color_cube/cube_coordinates.h"

#include <bitset>

#include "apps/games/color_cube/cube_random.h"

namespace CubeCoordinates {

namespace {

constexpr int SLICE_EDGES = 4, FIRST_SLICE_EDGE = CubeEdges::COUNT - SLICE_EDGES;

void require_below(int value, int limit, std::string_view what) {
    if (value < 0 || value >= limit)
        throw ArgumentError("{} out of range (must be < {})", what, limit);
}

template <typename Pieces>
int pack_orientations(const Pieces& pieces) {
    int value = 0;
    for (int position = Pieces::COUNT - 2; position >= 0; --position)
        value = value * Pieces::SIDES + pieces.orientation[position];
    return value;
}

template <typename Pieces>
void unpack_orientations(Pieces& pieces, int value) {
    for (uint8_t& orientation : pieces.orientation) {
        orientation = value % Pieces::SIDES;
        value /= Pieces::SIDES;
    }
    pieces.balance_with_last();
}

int binomial(int n, int k) {
    int result = 1;
    for (int i = 0; i < k; ++i)
        result = result * (n - i) / (i + 1);
    return result;
}

bool is_slice_edge(int piece) {
    return piece >= FIRST_SLICE_EDGE;
}

void require_four_slice_edges(const CubeEdges& edges) {
    if (std::ranges::count_if(edges.piece, is_slice_edge) != SLICE_EDGES)
        throw ArgumentError("ep is not a permutation");
}

std::bitset<CubeEdges::COUNT> unrank_slice(int rank) {
    std::bitset<CubeEdges::COUNT> positions;
    for (int k = SLICE_EDGES; k > 0; --k) {
        int position = CubeEdges::COUNT - 1;
        while (binomial(position, k) > rank)
            --position;
        positions.set(position);
        rank -= binomial(position, k);
    }
    return positions;
}

} // namespace

int corner_twist(const Cube& cube) {
    return pack_orientations(cube.corners);
}

int edge_flip(const Cube& cube) {
    return pack_orientations(cube.edges);
}

void write_corner_twist(Cube& cube, int value) {
    require_below(value, N_TWIST, "corner twist");
    unpack_orientations(cube.corners, value);
}

void write_edge_flip(Cube& cube, int value) {
    require_below(value, N_FLIP, "edge flip");
    unpack_orientations(cube.edges, value);
}

int slice_combination(const Cube& cube) {
    require_four_slice_edges(cube.edges);
    int rank = 0, found = 0;
    for (int position = 0; position < CubeEdges::COUNT; ++position) {
        if (is_slice_edge(cube.edges.piece[position]))
            rank += binomial(position, ++found);
    }
    return rank;
}

void write_slice_combination(Cube& cube, int value) {
    require_below(value, N_SLICE, "slice combination");
    require_four_slice_edges(cube.edges);

    std::array<uint8_t, SLICE_EDGES> slice;
    std::array<uint8_t, FIRST_SLICE_EDGE> others;
    std::ranges::partition_copy(cube.edges.piece, slice.begin(), others.begin(), is_slice_edge);

    const auto targets = unrank_slice(value);
    int next_slice = 0, next_other = 0;
    for (int position = 0; position < CubeEdges::COUNT; ++position)
        cube.edges.piece[position] = targets[position] ? slice[next_slice++] : others[next_other++];
}

Observation observation(const Cube& cube) {
    Observation entries{};
    const CubeGeometry::Facelets colors = cube.facelets();
    for (int facelet = 0; facelet < CubeGeometry::N_FACELETS; ++facelet)
        entries[facelet * CubeGeometry::N_COLORS + ordinal(colors[facelet])] = 1.0;
    return entries;
}

MoveMask action_mask() {
    return canonical_mask(std::nullopt);
}

MoveMask canonical_mask(std::optional<CubeMove> last) {
    MoveMask mask;
    for (int index = 0; index < CubeMove::N_MOVES; ++index)
        mask[index] = CubeRandom::acceptable(last, CubeMove(index)) ? 1.0 : 0.0;
    return mask;
}

} // namespace CubeCoordinates
