#pragma once

#include <memory>
#include <optional>
#include <string>

#include "tools/fonts/glyph_image.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

// A TrueType file at one size, rendered by FreeType.
class Typeface {
public:
    Typeface(const std::string& path, int pixels);

    int ascent() const;
    int line_height() const;
    // None if the file has no such character.
    std::optional<GlyphImage> render(char32_t code) const;

private:
    std::unique_ptr<FT_LibraryRec_, int (*)(FT_LibraryRec_*)> library_;
    FT_FaceRec_* face_ = nullptr; // freed with the library
};
