/*
 * Reads the index of the class blob at once, but unpacks a class's listing and body only on
 * request. The index rows become XrayClass values whose views point into the blob itself.
 * members() turns the listing into methods and fields, and a method cuts its lines out of the
 * unpacked body that the caller passes in.
 */
#include "apps/xray/data/xray_data.h"

#include "apps/xray/data/xray_pack.h"
#include "lib/base/error.h"
#include "lib/base/text.h"

namespace {

// Field 0 holds the "M" that members() has already tested. An extent takes two fields, so the
// source text uses 8 and 9, and the assembly 10 and 11.
XrayMethod method_from(const XrayRow& row) {
    return {.name = row.text(1),
            .signature = row.text(2),
            .code_bytes = row.number(3),
            .inlined = row.text(4) == "1",
            .file = row.text(5),
            .line = row.number(6),
            .first_line = row.number(7),
            .source_text = row.extent(8),
            .generated = row.extent(10)};
}

// Both extents are checked against the blob here, so a bad one raises IndexError while the index
// loads, not at the first unpacking.
XrayClass class_from(const XrayRow& row, std::string_view blob) {
    return {.name = row.text(0),
            .kind = row.text(1),
            .method_count = row.number(2),
            .typed_count = row.number(3),
            .code_bytes = row.number(4),
            .packed_listing = row.extent(5).of(blob),
            .packed_body = row.extent(7).of(blob)};
}

XrayData::Summary summary_from(const XrayRow& row) {
    return {.target = row.text(0),
            .sizes_known = row.text(1) == "1",
            .method_count = row.number(2),
            .typed_count = row.number(3),
            .code_bytes = row.number(4),
            .generated_line_count = row.number(5)};
}

} // namespace

bool XrayMethod::is_typed(std::string_view signature) {
    return !signature.empty() && !Text::contains(signature, UNTYPED);
}

std::vector<std::string> XrayMethod::source_text_lines(std::string_view body) const {
    return Text::split(source_text.of(body), "\n");
}

std::vector<std::string> XrayMethod::generated_lines(std::string_view body) const {
    return Text::split(generated.of(body), "\n");
}

XrayMembers XrayClass::members() const {
    XrayMembers members;
    for (const std::string& line : Text::split(XrayPack::unpack(packed_listing), "\n")) {
        if (const XrayRow row(line); row.text(0) == "M")
            members.methods.push_back(method_from(row));
        else
            members.fields.push_back(row.text(1));
    }
    return members;
}

std::string XrayClass::body() const {
    return XrayPack::unpack(packed_body);
}

XrayData::XrayData(std::string_view blob) {
    // A failure halfway leaves the summary and the classes read so far, so both are emptied.
    if (attempt([&] { load_index(blob); })) {
        summary_ = {};
        classes_.clear();
    }
}

void XrayData::load_index(std::string_view blob) {
    const std::vector<std::string> rows = XrayBlob::rows(blob, XrayBlob::root(blob, MAGIC));
    if (rows.empty())
        return;
    summary_ = summary_from(XrayRow(rows.front()));
    for (const std::string& row : std::span(rows).subspan(1))
        classes_.push_back(class_from(XrayRow(row), blob));
}
