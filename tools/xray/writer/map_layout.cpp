/*
 * Places the nodes of a graph on a plane: discs first, then seats within them, then swaps between
 * seats. The order matters, since seats are measured from a disc's centre, and a swap weighs edges
 * to other discs, whose nodes must be seated by then. A node's id serves as its index throughout,
 * so ids have to match positions in the span. An edge's own weight plays no part. Places are
 * complex numbers with x as the real part.
 */
#include "tools/xray/writer/map_layout.h"

#include <algorithm>
#include <complex>
#include <numbers>

#include "lib/base/numbers.h"

namespace {

using Place = std::complex<double>;

// In layout units. A disc's n-th seat lies SEAT_SPREAD * sqrt(n) from its centre.
constexpr double SEAT_SPREAD = 14, DISC_GAP = 22;
// As in a sunflower.
constexpr double GOLDEN_ANGLE = 2 * std::numbers::pi * (2 - std::numbers::phi);
// The window's shape, which the whole map should have, and how much that counts against nearness to partners.
constexpr double ASPECT = 2.1, COMPACTNESS = 4;
// One spot for every 5 degrees.
constexpr int SPOTS_AROUND_A_DISC = 72;
// How much more an edge inside a community counts than one that leaves it.
constexpr double INNER_EDGE_WEIGHT = 6;
constexpr int MAX_SWAP_ROUNDS = 20;

struct Disc {
    std::vector<int> members;
    std::vector<int> links; // the number of edges to each other disc
    Place center;

    // With 4 members this is 14 * 2 + 11 = 39, while the outermost seat lies at 14 * sqrt(3.5),
    // about 26. The half gaps of two touching discs keep their nodes apart.
    double radius() const { return SEAT_SPREAD * std::sqrt(members.size()) + DISC_GAP / 2; }
};

class MapLayout {
public:
    MapLayout(std::span<GraphMapNode> nodes, std::span<const GraphMapEdge> edges)
        : nodes_(nodes), neighbours_(nodes.size()), places_(nodes.size()) {
        for (const GraphMapNode& node : nodes) {
            // Communities may come in any order. A number that no node has leaves an empty disc.
            discs_.resize(std::max(count_of(discs_), node.community + 1));
            discs_[node.community].members.push_back(node.id);
        }
        for (Disc& disc : discs_)
            disc.links.resize(discs_.size());
        for (const GraphMapEdge& edge : edges) {
            // Linked both ways, so that either end finds the other. An edge within a community
            // thus counts twice in its disc's own entry.
            link(edge.src, edge.dst);
            link(edge.dst, edge.src);
        }
    }

    int run() {
        pack_discs();
        for (Disc& disc : discs_)
            seat(disc);
        for (int round = 0; round < MAX_SWAP_ROUNDS && swap_seats(); ++round) {
        }
        store_centered();
        return count_of(discs_);
    }

private:
    void link(int from, int to) {
        neighbours_[from].push_back(to);
        ++discs_[nodes_[from].community].links[nodes_[to].community];
    }

    // Those that are linked with the most others come first, and so end up in the middle.
    void pack_discs() {
        std::vector<int> order;
        for (int disc = 0; disc < count_of(discs_); ++disc)
            order.push_back(disc);
        // Fewest zeros first: links of {2, 1, 0} go before {1, 0, 0}. Ties keep the order of their
        // numbers.
        std::ranges::stable_sort(order, {}, [this](int disc) { return std::ranges::count(discs_[disc].links, 0); });
        // The first disc stays at the origin, from which spot_cost measures the map's reach.
        for (size_t placed = 1; placed < order.size(); ++placed)
            discs_[order[placed]].center = best_spot(discs_[order[placed]], std::span(order).first(placed));
    }

    // Of the free spots that touch a disc which has its place.
    Place best_spot(const Disc& disc, std::span<const int> placed) const {
        const auto is_free = [&](Place spot) {
            return std::ranges::all_of(placed, [&](int other) {
                // The slack of 1 lets a spot that just touches a disc pass in spite of rounding.
                return std::abs(spot - discs_[other].center) + 1 > disc.radius() + discs_[other].radius();
            });
        };
        Place best;
        double least = INFINITY;
        for (const int other : placed) {
            for (int step = 0; step < SPOTS_AROUND_A_DISC; ++step) {
                const double angle = 2 * std::numbers::pi * step / SPOTS_AROUND_A_DISC;
                const Place spot = discs_[other].center + std::polar(disc.radius() + discs_[other].radius(), angle);
                if (const double cost = spot_cost(disc, spot, placed); cost < least && is_free(spot)) {
                    least = cost;
                    best = spot;
                }
            }
        }
        return best;
    }

    double spot_cost(const Disc& disc, Place spot, std::span<const int> placed) const {
        double length = 0, links = 0;
        for (const int other : placed) {
            length += disc.links[other] * std::abs(spot - discs_[other].center);
            links += disc.links[other];
        }
        // Half the width that the spot asks for, or half the height scaled to a width. With a
        // radius of 39, a spot 100 to the right gives max(139, 81.9) = 139, but one 100 above
        // gives 2.1 * 139 = 291.9, so the map prefers to grow sideways.
        const double reach =
            std::max(std::abs(spot.real()) + disc.radius(), ASPECT * (std::abs(spot.imag()) + disc.radius()));
        // The mean distance per edge. Without links to placed discs, the 1 avoids dividing 0 by 0.
        return length / std::max(links, 1.0) + COMPACTNESS * reach;
    }

    void seat(Disc& disc) {
        // Nodes of the highest degree get the innermost seats.
        std::ranges::stable_sort(disc.members, std::greater(), [this](int node) { return nodes_[node].degree; });
        for (int seat = 0; const int node : disc.members) {
            // With the square root, the area grows evenly with the number of seats, so they are as
            // dense at the rim as in the middle.
            places_[node] = disc.center + std::polar(SEAT_SPREAD * std::sqrt(seat + 0.5), GOLDEN_ANGLE * seat);
            ++seat;
        }
    }

    // Answers whether any two nodes did.
    bool swap_seats() {
        bool swapped = false;
        // Swaps stay within a disc, so the packing holds. Comparing ids tries a pair once a round.
        for (const Disc& disc : discs_)
            for (const int one : disc.members)
                for (const int other : disc.members)
                    swapped |= one < other && swap_if_shorter(one, other);
        return swapped;
    }

    bool swap_if_shorter(int one, int other) {
        const double before = edge_length(one) + edge_length(other);
        std::swap(places_[one], places_[other]);
        // Strictly shorter, or equal seats would be swapped in every round. An edge between the
        // two nodes does not affect the outcome, as its length stays the same.
        if (edge_length(one) + edge_length(other) < before)
            return true;
        std::swap(places_[one], places_[other]);
        return false;
    }

    double edge_length(int node) const {
        double length = 0;
        for (const int other : neighbours_[node]) {
            // An inner edge of length 10 counts 60, more than an outer one of 50.
            const double weight = nodes_[node].community == nodes_[other].community ? INNER_EDGE_WEIGHT : 1;
            length += weight * std::sqrt(std::norm(places_[node] - places_[other]));
        }
        return length;
    }

    void store_centered() {
        // minmax needs at least one place.
        if (places_.empty())
            return;
        const auto [left, right] = std::ranges::minmax(places_, {}, [](Place place) { return place.real(); });
        const auto [top, bottom] = std::ranges::minmax(places_, {}, [](Place place) { return place.imag(); });
        // The middle of the bounding box becomes the origin: x from -30 to 70 ends up as -50 to
        // 50.
        const Place center{(left + right).real() / 2, (top + bottom).imag() / 2};
        for (GraphMapNode& node : nodes_) {
            node.x = round_to_int((places_[node.id] - center).real());
            node.y = round_to_int((places_[node.id] - center).imag());
        }
    }

    std::span<GraphMapNode> nodes_;
    std::vector<std::vector<int>> neighbours_;
    std::vector<Place> places_;
    std::vector<Disc> discs_;
};

} // namespace

int lay_out_map(std::span<GraphMapNode> nodes, std::span<const GraphMapEdge> edges) {
    return MapLayout(nodes, edges).run();
}
