/*
 * Checks the string helpers, mostly through tables of inputs and expected results with malformed
 * bytes among them. Splitting, number parsing, case, padding and escaping come first, then the
 * walk over UTF-8 that counting and cutting characters rely on. One rule runs through the tests: a
 * byte that belongs to no valid sequence counts as a character of its own and is neither dropped
 * nor merged with its neighbours.
 */
#include <gtest/gtest.h>

#include "lib/base/text.h"
#include "lib/base/utf8.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(Text, SplitDropsOnlyTrailingEmptyPieces) {
    EXPECT_EQ(Text::split(",a,,b,,", ","), (Pieces{"", "a", "", "b"}));
    EXPECT_EQ(Text::split("", ","), Pieces{});
    // split_all keeps the empty piece at the end, which split would drop.
    EXPECT_EQ(Text::split_all("a, ", ", "), (Pieces{"a", ""}));
    EXPECT_EQ(Text::words(" \ta  b\n"), (Pieces{"a", "b"}));
}

TEST(Text, ToIReadsALeadingIntegerAndSaturates) {
    const std::pair<const char*, int64_t> cases[] = {
        {"", 0},
        {" \t42px", 42},
        {"-7", -7},
        {"+7", 7},
        {"- 7", 0},
        {"1_000", 1000},
        {"1__000", 1},
        {"_1", 0},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    // One underscore between digits is skipped, but a second ends the number, so "1__000" is 1. A
    // space after the sign leaves no digits and gives 0.
    for (const auto& [text, number] : cases)
        EXPECT_EQ(Text::to_i(text), number) << text;
    EXPECT_EQ(Text::to_i("0xfF;", 16), 255);
    // The digits stay text, without leading zeros, so a number beyond 64 bits survives whole.
    EXPECT_EQ(Text::integer_digits(" -0d007_5000000000000000000000x").digits, "75000000000000000000000");
    EXPECT_TRUE(Text::integer_digits(" -0d007").negative);
    EXPECT_EQ(Text::integer_digits("000").digits, "");
}

TEST(Text, WholeNumberIsDigitsAlone) {
    const std::tuple<const char*, int, std::optional<uint64_t>> cases[] = {
        {"0042", 10, 42}, {"fF", 16, 255}, {"99999999999999999999", 10, UINT64_MAX},
        {"", 10, {}},     {"+1", 10, {}},  {"1_0", 10, {}},
        {" 1", 10, {}},   {"1 ", 10, {}},  {"0x1", 16, {}},
        {"fg", 16, {}},   {"a", 10, {}}};
    // Unlike to_i, a sign, space, underscore or prefix gives no number at all, but too large a
    // value still saturates.
    for (const auto& [text, base, number] : cases)
        EXPECT_EQ(Text::whole_number(text, base), number) << text;
}

TEST(Text, CaseAndPaddingCountCharactersAndKeepBadBytes) {
    EXPECT_EQ(Text::upcase("für\xFF"), "FÜR\xFF");
    EXPECT_EQ(Text::capitalize("éCOLE"), "École");
    // "é" is two bytes but one character, so two spaces are added, not one.
    EXPECT_EQ(Text::rjust("é", 3), "  é");
    EXPECT_EQ(Text::ljust("long", -2), "long");
}

TEST(Text, EscapingWritesOutControlCharactersAndBadBytes) {
    // These are string_views because "a\0b" needs its length given: as a C string it would end at
    // the zero byte.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"evil\nfiles: Saved forged", "evil\\nfiles: Saved forged"},
        {{"a\0b", 3}, "a\\0b"},
        {"\x1B[2J\r\t\x7F\x01", "\\e[2J\\r\\t\\x7F\\x01"},
        {"\u0085\u009B\u00A0é€😀", "\\u0085\\u009B\u00A0é€😀"},         // the second set of controls, then characters
        {"evil\u202Etxt.exe\u200B\u00AD\u2028\u2029\uFEFF\U000E0041", // format characters and separators
         "evil\\u202Etxt.exe\\u200B\\u00AD\\u2028\\u2029\\uFEFF\\u{E0041}"},
        {"a\xE2\x82"
         "b\xFF",
         "a\\xE2\\x82b\\xFF"},
        {"C:\\new", "C:\\new"},
    };
    // A backslash is left as it is, so the result can't be turned back: "C:\new" may have held a
    // backslash or a line feed.
    for (const auto& [text, shown] : cases)
        EXPECT_EQ(Text::escaped(text), shown) << text;
    EXPECT_EQ(Text::escaped("one\ntwo\x1B\n", Text::LineFeeds::KEPT), "one\ntwo\\e\n");
}

TEST(Utf8, EachBadByteIsOneCharacterFromEitherSide) {
    // A cut-off "€", an overlong "/", a surrogate and a stray continuation byte among good characters.
    const std::string_view text = "a\xE2\x82é\xC0\xAF\xED\xA0\x80😀\x80";
    EXPECT_EQ(Utf8::length(text), 11);
    // Walks forward and checks at each step that previous() undoes next(), over good characters
    // and bad bytes alike.
    for (size_t offset = 0; offset < text.size(); offset = Utf8::next(text, offset))
        EXPECT_EQ(Utf8::previous(text, Utf8::next(text, offset)), offset);
    EXPECT_EQ(Utf8::decode(text, 1).code, U'?');
    EXPECT_EQ(Utf8::slice(text, 3, 1), "é");
    EXPECT_EQ(Utf8::last(text, 2), "😀\x80");
}

TEST(Utf8, CutsFallBetweenCharacters) {
    EXPECT_EQ(Utf8::fit_bytes("a€b", 3), "a");
    EXPECT_EQ(Utf8::fit_bytes("a€b", 4), "a€");
    // Counts the bytes at the end that later input could still complete. Continuation bytes with
    // no lead byte can't become a character, so they count as 0.
    EXPECT_EQ(Utf8::unfinished_tail("a\xE2\x82"), 2u);
    EXPECT_EQ(Utf8::unfinished_tail("a€"), 0u);
    EXPECT_EQ(Utf8::unfinished_tail("\x82\x82"), 0u);
}

} // namespace
