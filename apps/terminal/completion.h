#pragma once

#include <string>
#include <string_view>
#include <vector>

// What Tab makes of the word before the cursor: text to insert or, when it can add none, the words to choose from.
struct Completion {
    std::string addition;
    std::vector<std::string> choices;

    // Both take the input up to the cursor.
    static Completion at_shell(std::string_view before);
    static Completion at_irb(std::string_view before);
};
