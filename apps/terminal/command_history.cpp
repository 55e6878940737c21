/*
 * Browses with a position that runs from 0 to the number of entries; that last value stands for
 * the line still being typed.
 */
#include "apps/terminal/command_history.h"

#include "lib/base/text.h"

void CommandHistory::add(const std::string& line) {
    if (!Text::strip(line).empty() && (entries_.empty() || entries_.back() != line))
        entries_.push_back(line);
    if (entries_.size() > LIMIT)
        entries_.pop_front();
    position_ = entries_.size();
}

std::string CommandHistory::older(const std::string& current) {
    if (position_ == 0)
        return current;
    // Only leaving the bottom saves the draft, so browsing further up cannot overwrite it.
    if (position_ == entries_.size())
        draft_ = current;
    return entries_[--position_];
}

std::string CommandHistory::newer(const std::string& current) {
    if (position_ == entries_.size())
        return current;
    return ++position_ == entries_.size() ? draft_ : entries_[position_];
}
