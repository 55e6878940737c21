/*
 * Turns the user's choices into lines of text and back by way of one table, in which each key has
 * a function that reads the present value and one that applies a stored one. Loading feeds the
 * file's lines to apply(), and saving walks the table in order. Applying an accent reaches the
 * window manager, so the services have to be installed before load().
 */
#include "lib/system/preferences.h"

#include "lib/base/text.h"
#include "lib/desktop/wm.h"
#include "lib/platform/clock.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"
#include "lib/wallpapers/wallpapers.h"

namespace {

int accent_index = 0;
bool welcome_shown = true;

std::string yes_or_no(bool choice) {
    return choice ? "yes" : "no";
}

// A stored name that is already current leads to no second choose().
void choose_wallpaper(std::string_view name) {
    if (name != Velmar::wallpapers().current())
        Velmar::wallpapers().choose(name);
}

void choose_accent(std::string_view name) {
    using namespace Preferences;
    // The position in ACCENTS is the index: "Teal" gives 3. An unknown name falls back to 0, the
    // first accent.
    const auto found = std::ranges::find(ACCENTS, name, &Accent::name);
    set_accent(found == ACCENTS.end() ? 0 : static_cast<int>(found - ACCENTS.begin()));
}

// One line of the file.
struct Setting {
    std::string_view key;
    std::string (*value)();
    void (*apply)(std::string_view value);
};

// What an unexpected value means differs by key: "seconds" is on only for "yes", while "welcome"
// is off only for "no".
constexpr Setting SETTINGS[] = {
    {"wallpaper", [] { return std::string(Velmar::wallpapers().current()); }, choose_wallpaper},
    {"accent", [] { return std::string(Preferences::ACCENTS[accent_index].name); }, choose_accent},
    {"clock", [] { return std::string(Clock::twelve_hour() ? "12" : "24"); },
     [](std::string_view value) { Clock::set_twelve_hour(value == "12"); }},
    {"seconds", [] { return yes_or_no(Clock::show_seconds()); },
     [](std::string_view value) { Clock::set_show_seconds(value == "yes"); }},
    {"utc_offset", [] { return std::to_string(Clock::offset()); },
     [](std::string_view value) { Clock::set_offset(Text::to_i(value)); }},
    {"welcome", [] { return yes_or_no(welcome_shown); }, [](std::string_view value) { welcome_shown = value != "no"; }},
};

} // namespace

int Preferences::accent() {
    return accent_index;
}

void Preferences::set_accent(int index) {
    // Clamping keeps accent_index valid for the lookups in ACCENTS: with six accents, 9 becomes 5
    // and -1 becomes 0.
    accent_index = std::clamp(index, 0, count_of(ACCENTS) - 1);
    // The theme takes the colour first, so that the window manager finds the new one when it is
    // told.
    Theme::set_accent(ACCENTS[accent_index].color);
    Velmar::wm().accent_changed();
}

bool Preferences::welcome() {
    return welcome_shown;
}

void Preferences::set_welcome(bool shown) {
    welcome_shown = shown;
}

void Preferences::load() {
    for (const std::string& padded : Text::split(Velmar::files().read(FILE), "\n")) {
        const std::string_view line = Text::strip(padded);
        // The first equals sign splits the line, so a value may contain more of them. Lines
        // without one are skipped.
        if (const size_t equals = line.find('='); equals != line.npos)
            apply(line.substr(0, equals), line.substr(equals + 1));
    }
}

void Preferences::apply(std::string_view key, std::string_view value) {
    if (const auto setting = std::ranges::find(SETTINGS, key, &Setting::key); setting != std::end(SETTINGS))
        setting->apply(value);
}

std::string Preferences::save() {
    std::string text;
    for (const Setting& setting : SETTINGS)
        text += fmt::format("{}={}\n", setting.key, setting.value());
    Velmar::files().write(std::string(FILE), text);
    return text;
}
