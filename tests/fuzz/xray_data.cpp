// The X-ray's unpacker and both of its readers, on raw bytes and on any text in a well-packed blob.

#include "apps/xray/data/xray_data.h"

#include <cstdlib>

#include "apps/xray/data/graph_map_data.h"
#include "apps/xray/data/xray_pack.h"
#include "lib/base/bytes.h"
#include "tests/support/xray/xray_blobs.h"

namespace {

void allow_refusal(auto action) {
    const auto failure = attempt(action);
    if (failure && failure->class_name() != "IndexError" && failure->class_name() != "RangeError")
        std::abort();
}

// One guard spans the whole class: the first refusal ends this class, and read_blob goes on with
// the next.
void read_class(const XrayClass& shown) {
    allow_refusal([&] {
        const std::string body = shown.body();
        for (const XrayMethod& method : shown.members().methods) {
            method.source_text_lines(body);
            method.generated_lines(body);
        }
    });
}

// The constructors and classes() run outside allow_refusal, so they must take any blob without
// throwing.
void read_blob(std::string_view blob) {
    const XrayData data(blob);
    for (const XrayClass& shown : data.classes())
        read_class(shown);
    const GraphMapData map(blob);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input = Bytes::as_text({data, size});
    // Packing must be undone exactly for any bytes, while unpacking the raw input may be refused.
    const std::string packed = XrayPack::pack(input);
    if (XrayPack::unpack(packed) != input)
        std::abort();
    allow_refusal([&] { XrayPack::unpack(input); });

    read_blob(input);
    // Raw input seldom starts with the right mark, so each reader also gets the input in a blob
    // made with its own MAGIC.
    read_blob(blob_of(XrayData::MAGIC, input));
    read_blob(blob_of(GraphMapData::MAGIC, input));
    // Both fields unpack without fault, so the arbitrary text itself reaches the readers of
    // members and lines.
    read_class({.packed_listing = packed, .packed_body = packed});
    return 0;
}
