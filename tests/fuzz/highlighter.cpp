// Whatever the bytes, each line's tokens cover it exactly and none ends inside a character.

#include <cstdint>
#include <cstdlib>

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/ui/editing/ruby_highlighter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HighlightState state;
    for (const std::string& line : Text::split_all({reinterpret_cast<const char*>(data), size}, "\n")) {
        // Addresses are compared, not letters: each token must be a view into this very line that
        // starts where the last one ended.
        const char* covered = line.data();
        int columns = 0;
        for (const auto& [text, color] : RubyHighlighter::tokens(line, state)) {
            if (text.empty() || text.data() != covered)
                std::abort();
            covered += text.size();
            columns += Utf8::length(text);
        }
        if (covered != line.data() + line.size() || columns != Utf8::length(line))
            std::abort();
        // Only after the tokens, which need the state as it was at the start of their line. An
        // open construct carries over to the next line this way.
        state = RubyHighlighter::next_state(line, state);
    }
    return 0;
}
