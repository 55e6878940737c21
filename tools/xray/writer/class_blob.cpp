/*
 * Packs the listing and the body of one class after another behind a blank header, then an index
 * that says where those chunks lie, and fills the header in last with the index's own place.
 * Places in the index count packed bytes from the start of the blob, while places in a listing
 * count bytes of the class's unpacked body. Tabs part the fields and line feeds the rows, so names
 * and signatures must hold neither.
 */
#include "tools/xray/writer/class_blob.h"

#include <fmt/core.h>

#include "apps/xray/data/xray_data.h"
#include "apps/xray/data/xray_pack.h"
#include "lib/base/numbers.h"
#include "lib/base/text.h"

namespace {

constexpr std::string_view TARGET = "x86-64";

// The counts that a class's row and the summary have in common.
struct Totals {
    int methods = 0, typed = 0, code_bytes = 0;

    void add(const ImageDescription::Method& method) {
        ++methods;
        typed += XrayMethod::is_typed(method.signature);
        code_bytes += method.code_bytes;
    }
    std::string fields() const { return fmt::format("{}\t{}\t{}", methods, typed, code_bytes); }
};

XrayExtent append(std::string& whole, std::string_view piece) {
    // Taken before the piece is added, as the old length is where the piece will start.
    const XrayExtent extent{count_of(whole), count_of(piece)};
    whole += piece;
    return extent;
}

std::string fields_of(XrayExtent extent) {
    return fmt::format("{}\t{}", extent.at, extent.length);
}

class ClassBlobWriter {
public:
    explicit ClassBlobWriter(const ImageDescription& image) : image_(image) {}

    // For one use, as the blob and the totals keep growing.
    std::string write() && {
        std::string rows;
        for (const auto& [name, described] : image_.classes)
            rows += "\n" + add_class(name, described);
        // The summary leads the index but has to wait for the loop, in which add_method fills the
        // totals.
        const std::string summary = fmt::format("{}\t1\t{}\t{}", TARGET, totals_.fields(), generated_lines_);
        const XrayExtent index = add_chunk(summary + rows);
        // The header must be exactly HEADER_BYTES long, or the chunks would move away from their
        // recorded places.
        return std::move(blob_).replace(0, XrayBlob::HEADER_BYTES, XrayBlob::header(XrayData::MAGIC, index));
    }

private:
    XrayExtent add_chunk(std::string_view bytes) { return append(blob_, XrayPack::pack(bytes)); }

    // Answers its row of the index.
    std::string add_class(const std::string& name, const ImageDescription::Class& described) {
        std::vector<std::string> rows;
        add_fields(described, rows);
        std::string body;
        Totals own;
        for (const auto& method : described.methods) {
            rows.push_back(add_method(method, body));
            own.add(method);
        }
        const XrayExtent listing = add_chunk(Text::join(rows, "\n"));
        return fmt::format("{}\t{}\t{}\t{}\t{}", name, described.is_module ? "module" : "class", own.fields(),
                           fields_of(listing), fields_of(add_chunk(body)));
    }

    void add_fields(const ImageDescription::Class& described, std::vector<std::string>& rows) const {
        // Inherited fields come before the class's own, and a base reached by two paths is listed
        // twice. A base that the image lacks makes at() throw.
        for (const std::string& base : described.bases)
            add_fields(image_.classes.at(base), rows);
        for (const std::string& field : described.fields)
            rows.push_back("I\t" + field);
    }

    // Answers its row of the listing.
    std::string add_method(const ImageDescription::Method& method, std::string& body) {
        totals_.add(method);
        generated_lines_ += count_of(method.generated);
        // If the body is still empty, a source of 10 bytes and generated text of 5 give the
        // extents 0, 10 and 10, 5.
        const XrayExtent source = append(body, method.source_text);
        const XrayExtent generated = append(body, Text::join(method.generated, "\n"));
        return fmt::format("M\t{}\t{}\t{}\t{:d}\t{}\t{}\t{}\t{}\t{}", method.name, method.signature, method.code_bytes,
                           method.inlined, method.place.file, method.place.line, method.first_line, fields_of(source),
                           fields_of(generated));
    }

    const ImageDescription& image_;
    std::string blob_ = std::string(XrayBlob::HEADER_BYTES, '\0');
    Totals totals_;
    int generated_lines_ = 0;
};

} // namespace

std::string write_class_blob(const ImageDescription& image) {
    return ClassBlobWriter(image).write();
}
