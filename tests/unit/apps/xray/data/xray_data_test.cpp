/*
 * Feeds small handmade inputs to the readers of the X-ray data, from the inside out: the packing,
 * a row of fields, the class data and the graph map. blob_of() wraps a name, an index text and
 * further bytes into one blob, so that a test can spoil a single part of it. A damaged index
 * leaves the whole object empty, whereas a method's range that reaches outside its text throws
 * only when that text is asked for.
 */
#include <gmock/gmock.h>

#include "apps/xray/data/graph_map_data.h"
#include "apps/xray/data/xray_data.h"
#include "apps/xray/data/xray_pack.h"
#include "lib/base/error.h"
#include "lib/base/split_mix64.h"
#include "lib/base/text.h"
#include "tests/support/xray/xray_blobs.h"

namespace {

using namespace std::string_literals;
using testing::ElementsAre;

// The length is also the seed, so the same call gives the same bytes in each run. An alphabet of
// 256 leaves hardly anything to pack, one of 3 gives many repeats.
std::string noise(size_t length, int alphabet) {
    SplitMix64 random(length);
    std::string bytes(length, 0);
    for (char& byte : bytes)
        byte = static_cast<char>(random.next() % alphabet);
    return bytes;
}

TEST(XrayPack, UnpacksLiteralsAndOverlappingRepeats) {
    // A first byte below 0x80 announces that many literals plus one. From 0x80 on, it is a repeat
    // of the lower seven bits plus 4 bytes, followed by the distance back, low byte first. Here
    // 0x02 brings “abc”, and 0x81 copies 1 + 4 = 5 bytes from 3 back, reading bytes it has just
    // written. The s suffix keeps the zero bytes in the string.
    EXPECT_EQ(XrayPack::unpack("\x02"
                               "abc\x81\x03\x00"s),
              "abcabcab");
    EXPECT_EQ(XrayPack::unpack("\x00x\xFF\x01\x00"s), std::string(132, 'x'));
    EXPECT_EQ(XrayPack::unpack("\x7F" + std::string(128, 'y') + "\x80\x80\x00"s), std::string(132, 'y'));
}

TEST(XrayPack, RefusesTokensThatReachOutside) {
    // In order: a literal too few, half a distance, a distance of zero, and one of 2 when only one
    // byte is out.
    for (const std::string& packed : {"\x02xy"s, "\x00x\x80\x01"s, "\x00x\x80\x00\x00"s, "\x00x\x80\x02\x00"s})
        EXPECT_THROW(XrayPack::unpack(packed), IndexError);
}

TEST(XrayPack, RoundTripsAndShrinksWhatRepeats) {
    // The second copy in farthest lies exactly MAX_DISTANCE back and can still be reached; the
    // added byte puts the one in too_far a step beyond.
    const std::string farthest = noise(XrayPack::MAX_DISTANCE, 256), too_far = farthest + "!";
    for (const std::string& bytes : {""s, "abc"s, noise(129, 256), noise(5000, 3), std::string(1000, 'x'),
                                     farthest + farthest.substr(0, 200), too_far + too_far.substr(0, 200)})
        EXPECT_TRUE(XrayPack::unpack(XrayPack::pack(bytes)) == bytes) << bytes.size();
    EXPECT_LT(XrayPack::pack(Text::repeat("mov rax,rbx\n", 100)).size(), 50u);
}

TEST(XrayRow, ReadsNumbersLeniently) {
    // A number ends at the first character that does not belong to it, and a field without one
    // counts as 0. The empty field in the middle is counted, the one after the last tab is not,
    // which makes eight.
    const XrayRow row("12abc\tabc\t-7\t1_000\t 42\t\t0d19\t99999999999999999999\t");
    ASSERT_EQ(row.size(), 8u);
    for (size_t index = 0; const int expected : {12, 0, -7, 1000, 42, 0, 19})
        EXPECT_EQ(row.number(index++), expected);
    EXPECT_THROW(row.number(7), RangeError);
    // A field past the end of the row reads as 0 rather than throwing.
    EXPECT_EQ(row.number(20), 0);
}

TEST(XrayData, FollowsTheOffsetsToAMethodsText) {
    // The last four numbers of a method are the start and length of its source text and of its
    // generated code within the body. The body has 8 + 11 = 19 bytes, so f uses it exactly, while
    // lost asks for 18 + 2 = 20 and for a start of -1.
    const std::string listing = XrayPack::pack("I\tx_: int\nM\tf\t() -> untyped\t9\t1\ta.h\t5\t4\t0\t8\t8\t11\n"
                                               "M\tlost\t\t0\t0\ta.h\t9\t9\t18\t2\t-1\t1");
    const std::string body = XrayPack::pack("// f\nf()\tf:\n5\t  ret");
    // The listing's chunk starts at offset 12 and the body's follows directly, each given with its
    // packed size.
    const std::string index = fmt::format("x86-64\t1\t2\nA\tmodule\t2\t0\t9\t12\t{}\t{}\t{}", listing.size(),
                                          12 + listing.size(), body.size());
    const std::string blob = blob_of("XRAY", index, listing + body);
    const XrayData data(blob);
    ASSERT_EQ(data.classes().size(), 1u);
    EXPECT_THAT(data.summary(), testing::FieldsAre("x86-64", true, 2, 0, 0, 0));

    const XrayClass& shown = data.classes().front();
    const auto [fields, methods] = shown.members();
    EXPECT_THAT(fields, ElementsAre("x_: int"));
    EXPECT_TRUE(methods.at(0).inlined);
    EXPECT_FALSE(methods.at(0).typed() || methods.at(1).typed());
    EXPECT_THAT(methods[0].source_text_lines(shown.body()), ElementsAre("// f", "f()"));
    EXPECT_THAT(methods[0].generated_lines(shown.body()), ElementsAre("\tf:", "5\t  ret"));
    EXPECT_THROW(methods[1].source_text_lines(shown.body()), IndexError);
    EXPECT_THROW(methods[1].generated_lines(shown.body()), IndexError);
}

TEST(XrayData, ADamagedIndexGivesNothing) {
    const std::string index = "x86-64\t1\t2\nA\tclass", good = blob_of("XRAY", index);
    ASSERT_TRUE(XrayData(good).present());
    // The last two blobs keep the sound row A and add a B whose chunk runs past the end or starts
    // at -1; that alone makes A unavailable too.
    for (const std::string& blob : {""s, "XRAY"s, blob_of("XRAZ", index), good.substr(0, good.size() - 1),
                                    blob_of("XRAY", index + "\nB\tclass\t0\t0\t0\t12\t999"),
                                    blob_of("XRAY", index + "\nB\tclass\t0\t0\t0\t0\t0\t-1\t2")}) {
        const XrayData data(blob);
        EXPECT_FALSE(data.present());
        EXPECT_EQ(data.summary().target, "");
    }
}

// Both begin with a line break, so they can be put after a header in any order. The edge leads to
// 99, which no node has, and is still accepted; “12px” is read as 12.
const std::string NODE = "\nN\t0\tA\tclass\t3\t1\ta.h\t7\t-413\t12px", EDGE = "\nE\t0\t99\tcalls\tEXTRACTED\t2";

TEST(GraphMapData, TakesRowsInAnyOrder) {
    const GraphMapData map(blob_of("XMAP", "XMAP\t2\t1\t5" + NODE + EDGE + NODE + "\n\n"));
    ASSERT_EQ(map.nodes().size(), 2u);
    EXPECT_THAT(map.nodes()[1], testing::FieldsAre(0, "A", "class", 3, 1, "a.h", 7, -413, 12));
    EXPECT_THAT(map.edges()[0], testing::FieldsAre(0, 99, "calls", "EXTRACTED", 2));
    EXPECT_EQ(map.community_count(), 5);
}

TEST(GraphMapData, IsAllOrNothing) {
    const std::string header = "XMAP\t1\t1\t5", good = blob_of("XMAP", header + NODE + EDGE);
    std::vector<std::string> blobs{"", good.substr(0, good.size() - 1), blob_of("XRAY", header + NODE + EDGE),
                                   blob_of("XMAP", header + NODE + EDGE, std::string(GraphMapData::MAX_OFFSET, 0))};
    // Each text differs from the good one in one point: nothing at all, a missing edge, a blank
    // line between rows, a field too many in each kind of row, a name in small letters, a negative
    // count, and a number too large to hold.
    for (const std::string& text :
         {""s, header + NODE, header + NODE + "\n" + EDGE, header + NODE + "\t1" + EDGE, header + NODE + EDGE + "\t1",
          header + "\t0" + NODE + EDGE, "xmap\t1\t1\t5" + NODE + EDGE, "XMAP\t1\t1\t-5" + NODE + EDGE,
          header + NODE + EDGE + "99999999999999999999"})
        blobs.push_back(blob_of("XMAP", text));

    // Shows that the unspoiled text is accepted, so that each refusal below comes from its one
    // change.
    ASSERT_TRUE(GraphMapData(good).present());
    for (size_t index = 0; index < blobs.size(); ++index) {
        const GraphMapData map(blobs[index]);
        EXPECT_TRUE(!map.present() && map.edges().empty() && map.community_count() == 0) << index;
    }
}

} // namespace
