/*
 * Writes a layout box as one line of text.
 */
#include "lib/ui/layout_box.h"

#include <fmt/core.h>

std::string LayoutBox::describe() const {
    // Indexed by `Kind`, so the order must match that enum.
    static constexpr const char* KINDS[] = {"control", "text", "band", "popup"};
    std::string line = fmt::format("{} {} {} {} {} {}", KINDS[static_cast<int>(kind)], rect.left(), rect.top(),
                                   rect.width(), rect.height(), name);
    return text.empty() || text == name ? line : fmt::format("{} \"{}\"", line, text);
}
