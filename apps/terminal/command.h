#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/base/text.h"

class TerminalShell;

// The words after a command's name.
struct CommandArguments {
    std::vector<std::string> words;

    // The empty text for a word that is missing.
    std::string operator[](size_t index) const { return index < words.size() ? words[index] : ""; }
    // With single blanks between them.
    std::string joined() const { return Text::join(words, " "); }
};

// One of the terminal's commands. It fails by raising an error, which the shell prints.
struct Command {
    using Handler = void(TerminalShell&, const CommandArguments&);

    // What Tab offers for its arguments.
    enum class Takes { WORDS, FILES, APPS };

    std::string_view name;
    std::string_view hint;
    std::string_view help;
    Handler* run;
    Takes takes = Takes::WORDS;
};
