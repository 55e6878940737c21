/*
 * Settles the name under which a picture is written, and reads pictures back. proposed_ marks a
 * name that the user has not chosen, and stored_ holds the file as last loaded or saved. Saving
 * consults both before it writes, and both are renewed once a save or load has gone through.
 */
#include "apps/paint/paint_document.h"

#include <new>
#include <optional>
#include <string>
#include <utility>

#include "lib/base/text.h"
#include "lib/desktop/wm.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

std::vector<std::string> PaintDocument::saved_pictures() {
    std::vector<std::string> names = Velmar::files().names();
    std::erase_if(names, [](const std::string& name) { return !name.ends_with(PaintFile::EXTENSION); });
    return names;
}

void PaintDocument::propose_name() {
    name_.set_text(Velmar::files().unused_name("drawing.paint", "-"));
    proposed_ = true;
}

void PaintDocument::edit_name(const KeyEvent& event) {
    const std::string before = name();
    name_.key(event);
    // A key that leaves the text alone keeps the name a proposal; once the text has changed it
    // counts as typed, even when the old name is typed back.
    proposed_ = proposed_ && name() == before;
}

void PaintDocument::save(const Canvas& picture, const Serial::Whose& about) {
    if (name_.empty())
        return Velmar::wm().notify("Type a file name first");
    if (proposed_ && Velmar::files().exist(name()))
        propose_name();
    if (!Text::contains(name(), "."))
        name_.set_text(name() + std::string(PaintFile::EXTENSION));
    std::optional<std::string> overtaken;
    // The extension is settled first, because the name compared here must be the one that is
    // written.
    if (stored_.name() == name() && stored_.overtaken(Velmar::files())) {
        overtaken = name();
        name_.set_text(Velmar::files().unused_name(name(), "-"));
    }
    std::string text;
    try {
        text = PaintFile::encode(picture);
    } catch (const std::bad_alloc&) {
        return Velmar::wm().notify("Not enough memory to save " + name());
    }
    // The file store tells the user whether the disk keeps it.
    Velmar::files().save(name(), std::move(text), about);
    // Taken after the write, so that the window's own save is not later held for a change from
    // elsewhere.
    stored_ = FileVersion(Velmar::files(), name());
    proposed_ = false;
    if (overtaken)
        Velmar::wm().notify(FileVersion::kept_apart(*overtaken, name()));
}

void PaintDocument::load(const std::string& name, PaintEditor& editor) {
    if (!Velmar::files().exist(name))
        return Velmar::wm().notify("No file called " + name);
    std::optional<Canvas> picture;
    try {
        picture = PaintFile::decode(Velmar::files().read(name));
    } catch (const std::bad_alloc&) {
        return Velmar::wm().notify("Not enough memory to open " + name);
    }
    if (!picture)
        return Velmar::wm().notify(name + " is not a picture");
    // All that can fail is had before the picture is replaced, so that a failure leaves the window as it was.
    FileVersion stored(Velmar::files(), name);
    std::string taken = name;
    // The editor tries to keep the old picture as an undo step; an undo brings back that picture
    // but not the name set below.
    editor.replace_with(*picture);
    name_.set_text(std::move(taken));
    stored_ = std::move(stored);
    proposed_ = false;
}
