#pragma once

#include <vector>

#include "lib/ui/editing/highlighter.h"
#include "lib/ui/editing/text_lines.h"

// The state in which each line of a Ruby text starts, worked out only as far down as has been asked for.
class HighlightStates {
public:
    const HighlightState& at(const TextLines& lines, int index);
    // This line or a later one has changed: the states below it are forgotten.
    void changed_from(int index);

private:
    std::vector<HighlightState> states_{1};
};
