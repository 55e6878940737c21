/*
 * Puts back the example programs that the store lacks, then reports the names it wrote or that
 * none was missing.
 */
#include "lib/storage/live_examples.h"

#include "lib/base/text.h"
#include "lib/storage/embedded.h"
#include "lib/storage/file_store.h"

namespace LiveExamples {

const std::array<File, 2> FILES{{{"scribble.rb", Embedded::SCRIBBLE_RB}, {"orbits.rb", Embedded::ORBITS_RB}}};

std::string restore(FileStore& files) {
    std::vector<std::string_view> all, written;
    for (const auto& [name, text] : FILES) {
        all.push_back(name);
        // Only the name is checked, so an example that was edited keeps its edits.
        if (!files.exist(name)) {
            files.write(std::string(name), std::string(text));
            written.push_back(name);
        }
    }
    if (written.empty())
        return "The examples are all there: " + Text::join(all, ", ");
    return "Wrote " + Text::join(written, ", ");
}

} // namespace LiveExamples
