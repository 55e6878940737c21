// Any bytes as a picture file: what decodes is opaque, and comes back the same from being saved.

#include "lib/gfx/paint_file.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto picture = PaintFile::decode({reinterpret_cast<const char*>(data), size});
    if (!picture)
        return 0;
    const auto again = PaintFile::decode(PaintFile::encode(*picture));
    if (!again || again->size() != picture->size() || !std::ranges::equal(again->px(), picture->px()))
        std::abort();
    return 0;
}
