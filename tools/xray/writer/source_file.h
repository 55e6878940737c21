#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The text of one C++ file, and where its function definitions begin and end. Lines count from 1.
class SourceFile {
public:
    struct Definition {
        int first_line; // of the comment above it
        int line, last_line;
    };

    explicit SourceFile(std::string text);

    // Of the function whose name stands on that line; none if it is only declared there.
    std::optional<Definition> definition_at(int name_line) const;
    // Without a line feed after the last.
    std::string_view lines(int first, int last) const;
    // The first line that begins so, after its indentation; 1 if there is none.
    int line_beginning(std::string_view beginning) const;

private:
    std::string_view stripped_line(int number) const;
    bool continues_on_next_line(int number) const;
    size_t end_of_definition(size_t from) const;
    size_t after_token(size_t at) const;

    std::string text_;
    std::vector<size_t> line_starts_{0}; // and one more, for where a further line would start
};
