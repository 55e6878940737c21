#pragma once

#include <optional>
#include <string>
#include <utility>

class FileStore;

// The version of a stored file that a window last loaded or saved. Something else may change that file meanwhile (a
// program, another window, a rename onto its name), and the window must then never write its older text over it.
class FileVersion {
public:
    FileVersion() = default;
    // The file under that name as it is now, or its absence.
    FileVersion(const FileStore& files, std::string name);

    const std::string& name() const { return name_; }
    // Whether the store's file under the name is no longer the one remembered: written, removed or replaced since.
    bool changed(const FileStore& files) const;
    // Whether a save under the name would replace a text that the window has never had. A file removed meanwhile does
    // not count: the save brings it back.
    bool overtaken(const FileStore& files) const;

    // What a window tells the user when it saves its text under another name than the overtaken one.
    static std::string kept_apart(std::string_view overtaken, std::string_view name);
    // The same in its two halves, the second of which names the copy.
    static std::pair<std::string, std::string> kept_apart_halves(std::string_view overtaken, std::string_view name);

private:
    std::string name_;
    std::optional<int64_t> version_;
};
