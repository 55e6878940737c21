/*
 * Turns a class or a method into a flat list of rows, wrapped to the columns that fit() worked out
 * last. The show functions clear the rows and build them anew through heading(), note() and
 * wrapped(). Drawing and the report of text boxes both walk the rows with each_row(), so they
 * agree on which row lies where. Call fit() before showing something, because rows that exist
 * already are not wrapped again.
 */
#include "apps/xray/xray_listing.h"

#include <fmt/core.h>

#include "lib/base/text.h"
#include "lib/ui/editing/draw_tokens.h"
#include "lib/ui/ui.h"

namespace {

constexpr int GUTTER_GAP = 12, MIN_COLUMNS = 16, MIN_WRAP = 8, CONTINUATION_INDENT = 2;

// clang-format off
constexpr std::string_view KEYWORDS[] = {
    "alignas", "alignof", "asm", "auto", "bool", "break", "case", "catch", "char", "char16_t", "char32_t", "char8_t",
    "class", "concept", "const", "const_cast", "consteval", "constexpr", "constinit", "continue", "decltype", "default",
    "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "extern", "false", "final", "float", "for",
    "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "nullptr", "operator",
    "override", "private", "protected", "public", "reinterpret_cast", "requires", "return", "short", "signed", "sizeof",
    "static", "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
    "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "while",
};
// clang-format on
constexpr std::string_view DEFINERS[] = {"class", "struct", "enum", "namespace"};
constexpr SourceLanguage CPP{.keywords = KEYWORDS, .definers = DEFINERS, .line_comment = "//", .quotes = "\"'"};

// From a row's left edge to its code.
int gutter_w() {
    // This width is used in three places: to count the columns, to draw the code and to report its
    // box.
    return XrayListing::GUTTER_CHARS * UI::mono_w() + GUTTER_GAP;
}

// Draws the text in turns, the part before each marker in the normal colour and the marker in its
// own. Each piece starts at the x that the last call to draw answered, and what follows the last
// marker is drawn after the loop.
void draw_types(Canvas& canvas, Point place, std::string_view text) {
    constexpr std::string_view UNTYPED = XrayMethod::UNTYPED;
    for (size_t at; (at = text.find(UNTYPED)) != text.npos; text.remove_prefix(at + UNTYPED.size())) {
        place.x = canvas.text(place, text.substr(0, at), Theme::TEXT, Gfx::MONO);
        place.x = canvas.text(place, UNTYPED, XrayListing::UNTYPED_COLOR, Gfx::MONO);
    }
    canvas.text(place, text, Theme::TEXT, Gfx::MONO);
}

void draw_row(Canvas& canvas, Rect box, const XrayListing::Row& row) {
    using enum XrayListing::Kind;
    const Point place = box.origin();
    switch (row.kind) {
    case HEADING:
        canvas.text(place, row.text, Theme::accent_light(), Gfx::BOLD);
        canvas.fill(box.bottom_strip(1), Theme::BORDER);
        break;
    // The shift of one pixel is repeated in boxes(). A change to a position or font here has to be
    // made there too.
    case NOTE: canvas.text(place.moved(0, 1), row.text, Theme::DIM, Gfx::SMALL); break;
    case TYPES: draw_types(canvas, place, row.text); break;
    case CODE:
        canvas.text(place, Text::rjust(row.gutter, XrayListing::GUTTER_CHARS), Theme::FAINT, Gfx::MONO);
        // Each row is scanned by itself, so the colours of a wrapped line's later pieces do not
        // depend on the pieces before them.
        draw_tokens(canvas, place.moved(gutter_w(), 0), Highlighter::scan(CPP, row.text).tokens);
        break;
    }
}

} // namespace

// The unit changes at 1000 and 1,000,000, but the division is by 1024 and its square, so the
// number stays short. 1000 bytes give 0.98, shown as "1.0 KB", and 999,999 bytes give "976.6 KB"
// rather than a number of four digits.
std::string XrayListing::bytes_text(int bytes) {
    if (bytes < 1000)
        return fmt::format("{} B", bytes);
    return bytes < 1'000'000 ? fmt::format("{:.1f} KB", double(bytes) / KIB)
                             : fmt::format("{:.1f} MB", double(bytes) / MIB);
}

int XrayListing::fit(int width) {
    // If a character were 8 pixels wide, the gutter would take 5 * 8 + 12 = 52, and a pane of 570
    // would have (570 - 28 - 52) / 8 = 61 columns. TYPES and NOTE rows are wrapped to the same
    // count, though they have no gutter.
    return columns_ = std::max((width - 2 * PAD - gutter_w()) / UI::mono_w(), MIN_COLUMNS);
}

void XrayListing::show_class(const XrayClass& shown, std::span<const std::string> fields,
                             const XrayData::Summary& summary) {
    rows_.clear();
    heading(shown.kind + " " + shown.name);
    note(fmt::format("{} methods compiled, {} of them fully typed", shown.method_count, shown.typed_count));
    if (summary.sizes_known)
        note(fmt::format("{} of {} machine code", bytes_text(shown.code_bytes), summary.target));

    heading("Instance variables, as declared");
    if (fields.empty())
        note("none");
    for (const std::string& field : fields)
        wrapped("", field, Kind::TYPES);

    heading("Reading the list");
    wrapped("",
            "A red dot: a parameter or the return value is untyped. It is the handle of a boxed Ruby value, whose "
            "type is checked while the kernel runs.",
            Kind::NOTE);
    wrapped("", "inline: the compiler put this method into its callers, so it has no machine code of its own.",
            Kind::NOTE);
}

// Both the source and the machine code are taken from the one body, and the method supplies the
// file, the first line number and the signature.
void XrayListing::show_method(const XrayMethod& method, std::string_view body) {
    rows_.clear();
    heading("Signature, as declared");
    wrapped("", method.signature.empty() ? "(none recorded)" : method.signature, Kind::TYPES);
    if (!method.typed())
        note("untyped: a boxed value whose type is checked while the kernel runs.");

    heading("C++  •  " + method.file);
    // Counts source lines, not rows: a line that wraps into three rows uses one number, shown on
    // its first row.
    int64_t number = method.first_line;
    for (const std::string& line : method.source_text_lines(body))
        wrapped(std::to_string(number++), line, Kind::CODE);

    heading("x86-64 the build emitted  •  left: the source line it came from");
    for (const std::string& line : method.generated_lines(body)) {
        // Text before the first tab goes to the gutter: "12", a tab and "ret" become gutter 12 and
        // code "ret". A line without a tab keeps an empty gutter.
        const size_t tab = line.find('\t');
        if (tab == line.npos)
            wrapped("", line, Kind::CODE);
        else
            wrapped(line.substr(0, tab), std::string_view(line).substr(tab + 1), Kind::CODE);
    }
}

void XrayListing::each_row(Rect area, int first, const std::function<void(Rect, const Row&)>& visit) const {
    // The first row starts 7 pixels below the area's top. The loop tests only a row's top, so the
    // last one visited may reach past the bottom, where draw() clips it.
    Rect box = area.inset(PAD, 0).moved(0, PAD / 2).with_height(LINE_H);
    for (int row = first; row < size() && box.top() < area.bottom(); ++row, box = box.moved(0, LINE_H))
        visit(box, rows_[row]);
}

void XrayListing::draw(Canvas& canvas, Rect area, int first) const {
    // The clip has to stay in a named variable, as it lasts until that goes out of scope.
    const auto clip = canvas.clipped(area);
    each_row(area, first, [&](Rect box, const Row& row) { draw_row(canvas, box, row); });
    UI::scrollbar(canvas, area, first, rows_in(area.height()), size());
}

std::vector<App::LayoutBox> XrayListing::boxes(Rect area, int first) const {
    std::vector<App::LayoutBox> boxes;
    const auto add = [&](std::string_view name, Point place, const std::string& text, FontId font) {
        const Rect box = Rect::at(place, {Canvas::text_w(text, font), Canvas::font_h(font)}).intersection(area);
        // The intersection shows what the area cuts off. A text that loses height or its left edge
        // is left out, while one cut only at the right stays, with the narrower box. Empty texts,
        // such as the blank notes between sections, are dropped.
        if (!text.empty() && box.left() == place.x && box.height() == Canvas::font_h(font))
            boxes.push_back({.kind = App::LayoutBox::Kind::TEXT,
                             .name = fmt::format("{} {}", name, boxes.size()),
                             .rect = box,
                             .text = text,
                             .font = font,
                             .cut = App::LayoutBox::Cut::CLIPPED});
    };
    each_row(area, first, [&](Rect box, const Row& row) {
        using enum Kind;
        switch (row.kind) {
        case HEADING: add("heading", box.origin(), row.text, Gfx::BOLD); break;
        case NOTE: add("note", box.origin().moved(0, 1), row.text, Gfx::SMALL); break;
        case TYPES: add("types", box.origin(), row.text, Gfx::MONO); break;
        case CODE:
            if (!row.gutter.empty())
                add("gutter", box.origin(), Text::rjust(row.gutter, GUTTER_CHARS), Gfx::MONO);
            add("code", box.origin().moved(gutter_w(), 0), row.text, Gfx::MONO);
            break;
        }
    });
    return boxes;
}

void XrayListing::heading(std::string text) {
    // A blank row separates the sections, but none comes before the first heading.
    if (!rows_.empty())
        note("");
    rows_.push_back({"", std::move(text), Kind::HEADING});
}

void XrayListing::note(std::string text) {
    rows_.push_back({"", std::move(text), Kind::NOTE});
}

void XrayListing::wrapped(std::string gutter, std::string_view line, Kind kind) {
    const std::string_view text = Text::lstrip(line);
    // Capped at half the columns, so deeply indented code keeps room for its text.
    const int indent = std::min(count_of(line) - count_of(text), columns_ / 2);
    std::vector<std::string> pieces;
    // Leaves room for the extra indent of continuation rows. With 40 columns and 6 leading blanks,
    // pieces are at most 32 wide: the first row ends by column 38 and the others, indented by 8,
    // by column 40.
    UI::wrap_line(text, std::max(columns_ - indent - CONTINUATION_INDENT, MIN_WRAP), pieces);

    int blanks = indent;
    for (const std::string& piece : pieces) {
        // The exchange empties the gutter after the first piece, so continuation rows have none.
        rows_.push_back({std::exchange(gutter, ""), std::string(blanks, ' ') + piece, kind});
        blanks = indent + CONTINUATION_INDENT;
    }
}
