/*
 * Packs the root text and puts it last, so its offset in the header is the header's size plus the
 * other chunks' length.
 */
#include "tests/support/xray/xray_blobs.h"

#include "apps/xray/data/xray_blob.h"
#include "apps/xray/data/xray_pack.h"
#include "lib/base/numbers.h"

std::string blob_of(std::string_view magic, std::string_view root_text, std::string_view other_chunks) {
    const std::string root = XrayPack::pack(root_text);
    const XrayExtent extent{XrayBlob::HEADER_BYTES + count_of(other_chunks), count_of(root)};
    return XrayBlob::header(magic, extent).append(other_chunks).append(root);
}
