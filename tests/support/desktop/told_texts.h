#pragma once

#include <map>
#include <string>

#include "lib/desktop/app.h"
#include "lib/desktop/window.h"

// The client sizes that users give a window, from the smallest the window manager allows to nearly the whole screen,
// and the odd shapes in between.
inline constexpr Size USERS_SIZES[] = {{Window::MIN_W, Window::MIN_H},
                                       {260, 180},
                                       {320, 240},
                                       {480, 320},
                                       {640, 400},
                                       {800, 140},
                                       {240, 560},
                                       {1280, 700}};

// What an app's layout tells of the texts it draws, by the names of their boxes.
inline std::map<std::string, std::string> told_texts(const App& app) {
    std::map<std::string, std::string> texts;
    for (const App::LayoutBox& box : app.layout_boxes())
        texts[box.name] = box.text;
    return texts;
}
