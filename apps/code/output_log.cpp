/*
 * Keeps a bounded list of wrapped lines and a view that is measured back from its end, so a
 * scroll_ of 0 shows the newest.
 */
#include "apps/code/output_log.h"

#include <algorithm>

#include "lib/gfx/theme.h"

void OutputLog::clear() {
    lines_.clear();
    scroll_ = 0;
}

void OutputLog::add(std::string_view line, Color color) {
    lines_.add(line, color, columns_);
    lines_.keep_newest(LIMIT);
    scroll_ = 0;
}

void OutputLog::write(std::string_view text) {
    if (text.empty())
        return;
    lines_.write(text, Theme::TEXT, columns_);
    // After a line feed, the line that has been begun counts too.
    lines_.keep_newest(lines_.is_open() ? LIMIT : LIMIT - 1);
    scroll_ = 0;
}

void OutputLog::scroll(int count, int rows) {
    // With 100 lines in 20 rows, scroll_ stays within 0 to 80, and first_shown() runs from 80 down
    // to 0.
    scroll_ = std::clamp(scroll_ - count, 0, std::max(lines_.size() - rows, 0));
}

int OutputLog::first_shown(int rows) const {
    return std::max(lines_.size() - rows - scroll_, 0);
}
