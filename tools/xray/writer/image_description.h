#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// A line of a file, whose path starts at the root of the source tree.
struct SourcePlace {
    std::string file;
    int line = 0;

    auto operator<=>(const SourcePlace&) const = default;
};

// Everything that the two blobs say of an image. Classes and modules go by their qualified names.
struct ImageDescription {
    struct Method {
        std::string name, signature;
        SourcePlace place;
        int first_line = 0;
        std::string source_text;
        int code_bytes = 0;
        bool inlined = false;
        std::vector<std::string> generated;
    };

    struct Class {
        bool is_module = false;
        SourcePlace place;
        std::vector<std::string> bases;
        std::vector<std::string> fields; // only its own
        std::vector<Method> methods;
    };

    std::map<std::string, Class> classes;
    // How many instructions of one class call another. A file's path stands for its functions that have no class.
    std::map<std::pair<std::string, std::string>, int> calls;
};
