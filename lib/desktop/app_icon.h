#pragma once

#include <string>

#include "lib/gfx/canvas.h"
#include "lib/gfx/theme.h"

class App;

// An app's icon: a glossy rounded square with a glyph on it. The default one stands in for an app that cannot be made.
struct AppIcon {
    // How far the shadow reaches beyond the square, at most.
    static constexpr int SHADOW_REACH = 10;

    Color color = Theme::ACCENT2;
    std::string glyph = "?";

    static AppIcon of(const App& app);

    void draw(Canvas& canvas, Point corner, int size) const;

    bool operator==(const AppIcon&) const = default;
};

// An app as the start menu and the desktop offer it.
struct Shortcut {
    std::string name;
    AppIcon icon;
};
