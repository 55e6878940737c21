#pragma once

#include <span>
#include <string>
#include <vector>

#include "apps/files/file_kind.h"

// One item of the sidebar.
struct FileFilter {
    std::string_view label, glyph;
    const FileKind* kind = nullptr;
    bool recent = false;

    bool passes(const std::string& name) const;
};

struct FileOrder {
    bool by_size = false;
    bool descending = false;
};

// The file store as the Files app lists and changes it, with the recent files kept in step.
namespace FileCatalog {

inline constexpr FileFilter FILTERS[] = {
    {"All files", "☰"},
    {"Recent", "★", nullptr, true},
    {"Ruby", "◆", &FileKind::RUBY},
    {"Text", "■", &FileKind::TEXT},
    {"Pictures", "▲", &FileKind::PICTURE},
    {"Other", "●", &FileKind::OTHER},
};

// Those that hold the query, in any letter case. Recent files come newest first, whatever the order.
std::vector<std::string> names(const FileFilter& filter, std::string_view query, FileOrder order);
// It changes when a listing may have. No text is read for it, so it is cheap enough to poll.
std::string signature();

int64_t size_of(std::string_view name);
int64_t total_bytes(std::span<const std::string> names);
std::string human_size(int64_t bytes);

// Both answer the new file's name.
std::string create();
std::string duplicate(const std::string& name);
// The old name must be a file's, and the new one free.
void rename(const std::string& old_name, const std::string& new_name);
void remove(const std::string& name);

} // namespace FileCatalog
