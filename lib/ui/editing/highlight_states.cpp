/*
 * Caches the state in which each line starts, extended line by line on demand and cut back after a
 * change.
 */
#include "lib/ui/editing/highlight_states.h"

#include <algorithm>

#include "lib/ui/editing/ruby_highlighter.h"

const HighlightState& HighlightStates::at(const TextLines& lines, int index) {
    while (count_of(states_) <= index)
        states_.push_back(RubyHighlighter::next_state(lines[count_of(states_) - 1], states_.back()));
    return states_[index];
}

void HighlightStates::changed_from(int index) {
    // The changed line's own starting state depends only on the lines above it, so it is kept.
    states_.resize(std::clamp(index + 1, 1, count_of(states_)));
}
