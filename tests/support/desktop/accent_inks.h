#pragma once

#include <string>
#include <vector>

#include "tests/support/desktop/test_desktop.h"

// Repaints the desktop in every accent that the user may choose, and answers where a label written on the accent, in
// the box of the focused window's client area, does not take the ink that stands out from it: light letters on the
// dark accents, the window's dark colour on the light ones. Leaves the default accent.
std::vector<std::string> accent_ink_faults(TestDesktop& desktop, Rect box);
