#include "lib/storage/file_version.h"

#include <fmt/core.h>

#include "lib/storage/file_store.h"

FileVersion::FileVersion(const FileStore& files, std::string name)
    : name_(std::move(name)), version_(files.version(name_)) {}

bool FileVersion::changed(const FileStore& files) const {
    return files.version(name_) != version_;
}

bool FileVersion::overtaken(const FileStore& files) const {
    return files.exist(name_) && changed(files);
}

std::string FileVersion::kept_apart(std::string_view overtaken, std::string_view name) {
    return fmt::format("{} was changed elsewhere: your version is kept as {}", overtaken, name);
}
