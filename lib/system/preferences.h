#pragma once

#include <array>
#include <string>
#include <string_view>

#include "lib/gfx/theme.h"

// The user's choices, and the file of key=value lines that keeps them. The wallpaper's lives in Wallpapers and the
// clock's in Clock; they are loaded and saved here with the rest.
namespace Preferences {

struct Accent {
    std::string_view name;
    Color color;
};

constexpr std::string_view FILE = "settings";
constexpr std::array<Accent, 6> ACCENTS{{
    {"Ruby", Theme::ACCENT},
    {"Violet", 0xFF7C5CFF},
    {"Blue", 0xFF3B82F6},
    {"Teal", 0xFF14B8A6},
    {"Green", 0xFF2FB56A},
    {"Amber", 0xFFF59E0B},
}};
// The minutes by which one step moves the offset from UTC.
constexpr int OFFSET_STEP = 30;

// An index into ACCENTS. Setting it repaints the desktop.
int accent();
void set_accent(int index);

// Whether the Welcome window opens at start-up.
bool welcome();
void set_welcome(bool shown);

void load();
// An unknown key does nothing.
void apply(std::string_view key, std::string_view value);
// Answers the text that it stored.
std::string save();

} // namespace Preferences
