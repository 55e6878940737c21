/*
 * Checks the X-ray writer through small inputs built in memory. Type names, symbols and source
 * text go straight through their helpers. For the two blobs, a test fills an ImageDescription,
 * writes it and reads the result back through the app's own XrayData or GraphMapData, so writer
 * and reader must change together.
 */
#include <cmath>

#include <fmt/core.h>
#include <gmock/gmock.h>

#include "apps/xray/data/graph_map_data.h"
#include "apps/xray/data/xray_data.h"
#include "tools/xray/writer/class_blob.h"
#include "tools/xray/writer/cpp_names.h"
#include "tools/xray/writer/map_blob.h"
#include "tools/xray/writer/source_file.h"

namespace {

using testing::ElementsAre, testing::FieldsAre, testing::Optional;
using Cases = std::initializer_list<std::pair<std::string, std::string>>;

TEST(CppNames, SpellsTypesAsTheyAreWritten) {
    const std::string string = "std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >";
    // Default allocators go, and so does the largest 64-bit value, which is how a span of dynamic
    // extent records its size.
    for (const auto& [recorded, written] :
         Cases{{"std::vector<" + string + ", std::allocator<" + string + " > >", "std::vector<std::string>"},
               {"std::span<unsigned char const, 18446744073709551615>", "std::span<uint8_t const>"},
               {"std::pair<long unsigned int, (anonymous namespace)::Cell>", "std::pair<uint64_t, Cell>"},
               {"(const Tessarine::Value&, Tessarine::Values, MAX_VALUE)", "(untyped, Tessarine::Values, MAX_VALUE)"}})
        EXPECT_EQ(CppNames::readable_type(recorded), written);
}

TEST(CppNames, ShortensSymbols) {
    // Parameters, template arguments, const and ABI tags are dropped, but a suffix such as .cold
    // stays, so a split-off part keeps a name of its own.
    for (const auto& [symbol, name] : Cases{{"memcpy", "memcpy"},
                                            {"_ZNK6Raster3getEii.cold", "Raster::get.cold"},
                                            {"_ZN3BoxIiE3putIcEEvT_", "Box::put"},
                                            {"_ZN12_GLOBAL__N_14Cell4nameB5cxx11Ev", "Cell::name"},
                                            {"_ZZN4Xray4drawEvENKUliE_clEi", "Xray::draw::{lambda#1}::operator()"},
                                            {"_ZNK5PointltERKS_", "Point::operator<"},
                                            {"_ZdlPvm", "operator delete"},
                                            {"_ZTV4Xray", "vtable for Xray"}})
        EXPECT_EQ(CppNames::of_symbol(symbol), name);
}

TEST(SourceFile, FindsWhereADefinitionBeginsAndEnds) {
    // The cpp delimiter is needed because the text holds a raw string of its own. Its braces in a
    // default argument, initializers, literals and comments must not end the body early, nor may
    // the quote in 1'000 open a character literal.
    const SourceFile file(R"cpp(// Not this one.

// Two lines
// of comment.
template <typename T>
Box::Box(Size size = {})
    : size_{size}, count_{1'000} {
    put('}', "\"}", R"(")})"); // }
    /* } */
}
Box::~Box() = default;
int declared();
int last() { return 1; })cpp");
    EXPECT_THAT(file.definition_at(6), Optional(FieldsAre(3, 5, 10)));
    EXPECT_THAT(file.definition_at(11), Optional(FieldsAre(11, 11, 11)));
    // A declaration without a body is no definition.
    EXPECT_FALSE(file.definition_at(12));
    EXPECT_THAT(file.definition_at(13), Optional(FieldsAre(13, 13, 13)));
    EXPECT_EQ(file.lines(12, 13), "int declared();\nint last() { return 1; }");
}

TEST(ClassBlob, ReadsBackWithInheritedFieldsFirst) {
    ImageDescription image;
    image.classes["Base"] = {.fields = {"a: int"}};
    image.classes["Apple"] = {.bases = {"Base"},
                              .fields = {"b: bool"},
                              .methods = {{"f", "() -> int", {"a.h", 3}, 2, "// f\nf", 5, false, {"\tf:", "3\tret"}},
                                          {"g", "() -> untyped", {"a.h", 4}, 4, "g", 0, true}}};
    const std::string blob = write_class_blob(image);
    const XrayData data(blob);
    EXPECT_THAT(data.summary(), FieldsAre("x86-64", true, 2, 1, 5, 2));

    // Apple was added after Base yet comes first, so the order of insertion doesn't count.
    const XrayClass& apple = data.classes().front();
    const auto [fields, methods] = apple.members();
    EXPECT_THAT(fields, ElementsAre("a: int", "b: bool"));
    EXPECT_THAT(methods.at(0).generated_lines(apple.body()), ElementsAre("\tf:", "3\tret"));
    EXPECT_THAT(methods.at(1).source_text_lines(apple.body()), ElementsAre("g"));
    EXPECT_TRUE(methods[1].inlined);
}

TEST(MapBlob, HoldsDefinitionsInheritanceAndCalls) {
    ImageDescription image;
    image.classes["A"] = {.place = {"lib/a/a.h", 3}, .methods = {{.place = {"lib/a/a.cpp", 1}}}};
    image.classes["A::Inner"] = {.place = {"lib/a/a.h", 5}};
    image.classes["B"] = {.place = {"lib/b/b.h", 2}, .bases = {"A"}};
    // Only the second of these becomes an edge: B already inherits A, which takes the place of its
    // 4 calls, and A's call to itself is left out.
    image.calls = {{{"B", "A"}, 4}, {{"A", "B"}, 7}, {{"A", "A"}, 1}};
    const GraphMapData map(write_map_blob(image));

    std::vector<std::string> edges;
    for (const GraphMapEdge& edge : map.edges())
        edges.push_back(fmt::format("{} {} {} {}", map.nodes()[edge.src].label, edge.relation,
                                    map.nodes()[edge.dst].label, edge.weight));
    // A nested class hangs from its outer class instead of its header, hence no edge from a.h to
    // A::Inner.
    EXPECT_THAT(edges, ElementsAre("A defines A::Inner 1", "A calls B 7", "B inherits A 1", "a.cpp defines A 1",
                                   "a.h defines A 1", "b.h defines B 1"));
    EXPECT_EQ(map.community_count(), 2);
    // Edges count in both directions: A::Inner, the call to B, B's inheritance, a.cpp and a.h make
    // 5.
    EXPECT_EQ(map.nodes().front().degree, 5);
}

TEST(MapBlob, KeepsNodesApartAndAFoldersNodesTogether) {
    ImageDescription image;
    for (int number = 0; number < 60; ++number) {
        image.classes[fmt::format("C{}", number)] = {.place = {fmt::format("lib/f{}/f.h", number % 5), number + 1}};
        // Most calls cross folders, pulling against the grouping: C1 in f1 calls C7 in f2. Only
        // numbers divisible by 5 stay in their folder.
        image.calls[{fmt::format("C{}", number), fmt::format("C{}", number * 7 % 60)}] = 1;
    }
    const GraphMapData map(write_map_blob(image));
    // 60 classes and the 5 headers that define them.
    ASSERT_EQ(map.nodes().size(), 65u);
    for (const GraphMapNode& node : map.nodes()) {
        const auto distance = [&](const GraphMapNode& other) {
            // Infinity keeps a node from being its own nearest neighbour.
            return &other == &node ? INFINITY : std::hypot(node.x - other.x, node.y - other.y);
        };
        const GraphMapNode& nearest = *std::ranges::min_element(map.nodes(), {}, distance);
        EXPECT_GT(distance(nearest), 16);
        EXPECT_EQ(nearest.community, node.community);
    }
}

} // namespace
