// Mounts a good volume with arbitrary damage. A refused disk must stay unwritten, an accepted one must stay sound.
#include <cstdlib>

#include "lib/storage/file_store.h"
#include "tests/support/disk/memory_disk.h"
#include "tests/support/machine/fake_machine.h"

namespace {

ByteVector good_volume() {
    const auto disk = std::make_shared<MemoryDisk>(VolumeLayout::sector_of(VolumeLayout::MIN_BLOCKS));
    FileStore files{VelmarFS(disk)};
    files.write("long", std::string(9000, 'x'));
    files.write("empty", "");
    files.flush();
    return disk->bytes;
}

void require(bool condition) {
    if (!condition)
        std::abort();
}

} // namespace

// The input is a row of changes, each a block before the data, an offset in it and the byte to put there.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FakeMachine machine;
    static const ByteVector good = good_volume();
    const auto disk = std::make_shared<MemoryDisk>(good);
    for (; size >= 3; data += 3, size -= 3)
        disk->bytes[data[0] % 4 * VolumeLayout::BLOCK_BYTES + data[0] / 4 % 2 * 256 + data[1]] = data[2];

    FileStore files{VelmarFS(disk)};
    require(disk->writes == 0 && !disk->failed());
    files.remove("");
    files.remove("motd");
    files.write("long", std::string(5000, 'y'));
    files.flush();

    if (!files.persistent()) {
        require(disk->writes == 0);
        return 0;
    }
    const FileStore again{VelmarFS(disk)};
    require(again.names() == files.names() && again.disk_free_bytes() == files.disk_free_bytes());
    for (const std::string& name : files.names())
        require(again.read(name) == files.read(name));
    return 0;
}
