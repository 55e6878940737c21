/*
 * Makes random mazes with a start, a goal and the length of the shortest way between them. Each
 * attempt carves a tree of passages, opens extra walls, picks a start, measures distances from it
 * and picks a goal. generate() repeats this with new seeds until the length suits the difficulty.
 * All choices in an attempt draw on one generator in a fixed order, so reordering the calls
 * changes the maze a seed gives.
 */
#include "apps/games/theseus/theseus_mazes.h"

#include <algorithm>
#include <bitset>
#include <vector>

#include "apps/games/theseus/theseus_rng.h"

using namespace TheseusRules;

namespace TheseusMazes {

namespace {

constexpr uint32_t MAX_ATTEMPTS = 64, SEED_STRIDE = 7919;

using Distances = std::array<int, N_CELLS>;

// A randomised depth-first search, which leaves exactly one way between any two cells.
TheseusMaze carve_tree(TheseusRng& rng) {
    // Carving begins with every wall standing and opens one for each newly reached cell: 24 of the
    // 40 inner walls, which leaves 16.
    TheseusMaze maze(TheseusMaze::H_MASK, TheseusMaze::V_MASK);
    std::bitset<N_CELLS> visited;
    std::vector path{CELLS[rng.pick(N_CELLS)]};
    while (!path.empty()) {
        const TheseusCell cell = path.back();
        visited.set(cell.index());

        std::vector<Direction> sides;
        for (const Direction side : DIRECTIONS) {
            if (const auto neighbor = cell.neighbor(side); neighbor && !visited[neighbor->index()])
                sides.push_back(side);
        }
        rng.shuffle(sides);

        if (sides.empty()) {
            // A cell with no unvisited neighbor is a dead end, so the search backs up; it ends
            // once the first cell is popped too.
            path.pop_back();
        } else {
            maze.set_wall({cell, sides.front()}, false);
            path.push_back(*cell.neighbor(sides.front()));
        }
    }
    return maze;
}

std::vector<TheseusWall> remaining_interior_walls(const TheseusMaze& maze) {
    std::vector<TheseusWall> walls;
    for (const TheseusCell cell : CELLS) {
        // East and south sides alone list each inner wall once; all four would list it twice and
        // skew the draw.
        for (const Direction side : {Direction::EAST, Direction::SOUTH}) {
            if (cell.neighbor(side) && maze.has_wall({cell, side}))
                walls.push_back({cell, side});
        }
    }
    return walls;
}

void open_extra_walls(TheseusMaze& maze, int count, TheseusRng& rng) {
    // The loop stops early if the walls run out. Easy opens 10 of the 16 left by the carving.
    for (auto walls = remaining_interior_walls(maze); count > 0 && !walls.empty(); --count) {
        TheseusWall& chosen = walls[rng.pick(count_of(walls))];
        maze.set_wall(chosen, false);
        // chosen is a reference into the list, so the wall must be opened before the last entry
        // overwrites it. This removes an entry without shifting the others.
        chosen = walls.back();
        walls.pop_back();
    }
}

Distances distances_from(const TheseusMaze& maze, TheseusCell start) {
    Distances distances{};
    // The queue never drops its entries, so it also serves as the list of cells already reached.
    std::vector queue{start};
    for (size_t head = 0; head < queue.size(); ++head) {
        const TheseusCell cell = queue[head];
        for (const Direction side : DIRECTIONS) {
            const auto neighbor = cell.neighbor(side);
            // The wall test also covers the border, so the neighbor exists wherever it is
            // dereferenced below.
            if (maze.has_wall({cell, side}) || std::ranges::find(queue, neighbor) != queue.end())
                continue;
            // Cells are reached in order of distance, so the first value written is the shortest.
            distances[neighbor->index()] = distances[cell.index()] + 1;
            queue.push_back(*neighbor);
        }
    }
    return distances;
}

// By how many moves a path misses the difficulty's range.
int miss(const Difficulty& difficulty, int path_length) {
    // For Medium, 7 to 12, a path of 5 misses by 2, one of 14 also by 2, and one of 9 by 0.
    return std::max({difficulty.min_path - path_length, path_length - difficulty.max_path, 0});
}

TheseusCell choose_goal(const Distances& distances, const Difficulty& difficulty, TheseusRng& rng) {
    std::vector<TheseusCell> candidates;
    for (const TheseusCell cell : CELLS) {
        if (miss(difficulty, distances[cell.index()]) == 0)
            candidates.push_back(cell);
    }
    if (difficulty.goal == Difficulty::Goal::FARTHEST || candidates.empty())
        return CELLS[std::ranges::max_element(distances) - distances.begin()];
    return candidates[rng.pick(count_of(candidates))];
}

TheseusGeneratedMaze generate_attempt(const Difficulty& difficulty, TheseusRng rng) {
    TheseusMaze maze = carve_tree(rng);
    open_extra_walls(maze, difficulty.extra_openings, rng);
    const TheseusCell start = CELLS[rng.pick(N_CELLS)];
    const Distances distances = distances_from(maze, start);
    const TheseusCell goal = choose_goal(distances, difficulty, rng);
    return {maze, start, goal, distances[goal.index()]};
}

} // namespace

TheseusGeneratedMaze generate(const Difficulty& difficulty, uint32_t seed) {
    TheseusGeneratedMaze best = generate_attempt(difficulty, TheseusRng(seed));
    // At most 64 attempts are made, counting the one above. Seed 100 is followed by 8019, then
    // 15938; overflow simply wraps, as the type is unsigned.
    for (uint32_t attempt = 1; attempt < MAX_ATTEMPTS && miss(difficulty, best.path_length) > 0; ++attempt) {
        const TheseusGeneratedMaze next = generate_attempt(difficulty, TheseusRng(seed + attempt * SEED_STRIDE));
        // The strict comparison keeps the earlier of two equal misses.
        if (miss(difficulty, next.path_length) < miss(difficulty, best.path_length))
            best = next;
    }
    return best;
}

} // namespace TheseusMazes
