// Writes the X-ray's two blobs for a linked image.

#include <fstream>
#include <future>

#include "lib/base/error.h"
#include "tools/xray/image_describer.h"
#include "tools/xray/writer/class_blob.h"
#include "tools/xray/writer/map_blob.h"

namespace {

struct Arguments {
    std::string image, source_root, objdump, class_blob, map_blob;
};

void write_file(const std::string& path, const std::string& bytes) {
    // Flushing brings out the last buffered bytes while the stream's state can still be checked;
    // an error in the destructor would go unnoticed.
    if (!(std::ofstream(path, std::ios::binary) << bytes).flush())
        throw ArgumentError("cannot write {}", path);
}

void run(const Arguments& arguments) {
    // The debug information is read on a second thread while objdump runs on this one. An
    // exception from the reader comes out of info.get().
    auto info = std::async(std::launch::async, DebugInfo::read, arguments.image, arguments.source_root);
    const Disassembly disassembly(arguments.objdump, arguments.image);
    // The describer only refers to the DebugInfo that get() returns, a temporary that lasts until
    // the end of this statement, so describe() has to be called within it.
    const ImageDescription image = ImageDescriber(info.get(), disassembly, arguments.source_root).describe();

    // Both writers only read `image`. Should write_file throw, the destructor of `map` waits for
    // its thread before `image` goes.
    auto map = std::async(std::launch::async, write_map_blob, std::cref(image));
    write_file(arguments.class_blob, write_class_blob(image));
    write_file(arguments.map_blob, map.get());
}

} // namespace

int main(int count, char** words) {
    if (count != 6) {
        fmt::print(stderr, "usage: describe_image IMAGE SOURCE_ROOT OBJDUMP CLASS_BLOB MAP_BLOB\n");
        return 2;
    }
    const auto failure = attempt([&] { run({words[1], words[2], words[3], words[4], words[5]}); });
    if (failure)
        fmt::print(stderr, "describe_image: {}\n", failure->message());
    return failure ? 1 : 0;
}
