/*
 * Checks the ink of a label by counting pixels of the two ink colours in a box, once per accent.
 * The accent is shared state, so it is set back at the end.
 */
#include "tests/support/desktop/accent_inks.h"

#include "lib/desktop/wm.h"
#include "lib/system/preferences.h"
#include "tests/support/pictures/pictures.h"

namespace {

void show_accent(TestDesktop& desktop, Color accent) {
    Theme::set_accent(accent);
    desktop.wm().accent_changed();
    desktop.frame();
}

} // namespace

std::vector<std::string> accent_ink_faults(TestDesktop& desktop, Rect box) {
    std::vector<std::string> faults;
    for (const auto& [name, color] : Preferences::ACCENTS) {
        show_accent(desktop, color);
        // An accent not named here counts as dark, so a new light one must be added.
        const bool light_accent = name == "Teal" || name == "Green" || name == "Amber";
        const auto [ink, other] =
            light_accent ? std::pair{Theme::WINDOW, Theme::TEXT} : std::pair{Theme::TEXT, Theme::WINDOW};
        // Matches exact colours, so the box may hold nothing else drawn in the other ink.
        if (count_pixels(desktop.canvas(), box, ink) == 0 || count_pixels(desktop.canvas(), box, other) > 0)
            faults.push_back(std::string(light_accent ? "light" : "dark") + " letters on " + std::string(name));
    }
    show_accent(desktop, Theme::ACCENT);
    return faults;
}
