#pragma once

#include <string>
#include <vector>

#include "apps/paint/paint_editor.h"
#include "lib/platform/serial.h"
#include "lib/storage/file_version.h"
#include "lib/ui/text_field.h"

// The file name of a paint window's picture, and saving and loading under it. The user hears of both by notices.
class PaintDocument {
public:
    static constexpr int NAME_LIMIT = 28;

    static std::vector<std::string> saved_pictures();

    const std::string& name() const { return name_.text(); }
    const TextField& name_field() const { return name_; }
    void propose_name();
    void edit_name(const KeyEvent& event);

    // It replaces a file only under a name that the user has typed, loaded or saved before, and a loaded or saved
    // file only while nothing else has changed it since: else the picture goes under a free name.
    void save(const Canvas& picture, const Serial::Whose& about);
    void load(const std::string& name, PaintEditor& editor);

private:
    TextField name_{"", NAME_LIMIT};
    bool proposed_ = false;
    FileVersion stored_; // the file last loaded or saved
};
