#pragma once

#include <array>
#include <string>
#include <string_view>

class FileStore;

// The two example programs that a fresh file store holds: a live app and a sketch.
namespace LiveExamples {

struct File {
    std::string_view name, text;
};

extern const std::array<File, 2> FILES;

// Writes the missing ones again, never over a file that exists. Answers a message for the terminal.
std::string restore(FileStore& files);

} // namespace LiveExamples
