/*
 * Holds on to the version that the store reported for a name and later compares it with the
 * store's current answer, so no text is read or compared.
 */
#include "lib/storage/file_version.h"

#include <fmt/core.h>

#include "lib/storage/file_store.h"

FileVersion::FileVersion(const FileStore& files, std::string name)
    : name_(std::move(name)), version_(files.version(name_)) {}

bool FileVersion::changed(const FileStore& files) const {
    // A file absent both then and now counts as unchanged; one that has appeared since counts as
    // changed.
    return files.version(name_) != version_;
}

bool FileVersion::overtaken(const FileStore& files) const {
    return files.exist(name_) && changed(files);
}

std::string FileVersion::kept_apart(std::string_view overtaken, std::string_view name) {
    const auto [changed, kept] = kept_apart_halves(overtaken, name);
    return changed + " " + kept;
}

std::pair<std::string, std::string> FileVersion::kept_apart_halves(std::string_view overtaken, std::string_view name) {
    return {fmt::format("{} was changed elsewhere:", overtaken), fmt::format("your version is kept as {}", name)};
}
