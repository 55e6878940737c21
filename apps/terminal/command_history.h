#pragma once

#include <deque>
#include <string>

// The lines entered at one prompt, which Up and Down browse.
class CommandHistory {
public:
    static constexpr size_t LIMIT = 200;

    // Keeps neither a blank line nor a repeat of the newest. Browsing starts again from the bottom.
    void add(const std::string& line);
    // Both take the text now in the input and answer the one to show instead.
    std::string older(const std::string& current);
    std::string newer(const std::string& current);

    // Oldest first.
    const std::deque<std::string>& entries() const { return entries_; }

private:
    std::deque<std::string> entries_;
    size_t position_ = 0;
    std::string draft_; // what was being typed when browsing began
};
