#pragma once

#include <string>
#include <string_view>

#include "lib/gfx/canvas.h"

// What went wrong in a live app, and the two ways in which its window shows that.
struct LiveFailure {
    static constexpr int STRIP_H = 26;
    static constexpr std::string_view HINT = "Fix it in Code and press F5.";

    int line = 0; // in the app's file; 0 when unknown
    std::string text;

    // From the prelude's form: the line, a line break and the text.
    static LiveFailure from_report(std::string_view report);

    // "orbits.rb, line 12"
    std::string place(const std::string& file_name) const;

    // For an app that is called no more.
    void draw_page(Canvas& canvas, const std::string& file_name) const;
    // Over an earlier version that still runs.
    void draw_strip(Canvas& canvas) const;
};
