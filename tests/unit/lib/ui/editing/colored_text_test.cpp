/*
 * Checks the Ruby colouring and the row wrapping of written text by comparing short strings. A
 * source is split into lines, HighlightStates supplies the state in which each line starts, and
 * the highlighter's tokens become one letter per byte. The wrapped rows are built up from several
 * writes, so that what one write leaves open is continued by the next.
 */
#include <map>

#include <gmock/gmock.h>

#include "lib/ui/editing/highlight_states.h"
#include "lib/ui/editing/ruby_highlighter.h"
#include "lib/ui/editing/wrapped_rows.h"

namespace {

using namespace Highlighter;
using testing::ElementsAre;

// One letter for the colour of each byte.
std::string colors_of(const TextLines& lines, HighlightStates& states, int index) {
    // A colour missing here makes at() throw, so a new token colour needs its own letter.
    static const std::map<uint32_t, char> LETTERS = {{KEYWORD, 'k'},  {DEFINED, 'd'}, {STRING, 's'},   {COMMENT, 'c'},
                                                     {NUMBER, 'n'},   {SYMBOL, 'y'},  {CONSTANT, 'C'}, {VARIABLE, 'v'},
                                                     {OPERATOR, 'o'}, {PLAIN, '.'}};
    std::string letters;
    for (const auto& [text, color] : RubyHighlighter::tokens(lines[index], states.at(lines, index)))
        letters.append(text.size(), LETTERS.at(color));
    return letters;
}

TEST(RubyHighlighter, ColoursEachKindOfToken) {
    // One letter stands for one byte, not one character: "größe?" takes eight d's, as ö and ß are
    // two bytes each.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"x == 1.5e3 + 3.times # \"", "..oo.nnnnn.o.n.......ccc"},
        {"class Foo < Bar", "kkkkk.ddd.o.CCC"},
        {"def self.name; def größe?", "kkk.kkkk.......kkk.dddddddd"},
        {"x.class; defined? BEGIN", ".........kkkkkkkk.kkkkk"},
        {"a: :b, A::B, :1, a ? b : c", "yy.yy..C..C...n....o......"},
        {"@a @@b $c $$ @", "vv.vvv.vv.vv.v"},
        {R"("a\"#" 'b''c')", "ssssss.ssssss"},
        {"a = \"b\\\nc\" + 1", "..o.sss\nss.o.n"},
        {"f <<-'SQL', 1\nend\n  SQL \nend", "..ssssssss..n\nsss\nssssss\nkkk"},
        {"a << B; <<eos\nend", "..oo.C..oo...\nkkk"},
        {"=begin\n\nend\n=end\n =begin", "cccccc\n\nccc\ncccc\n.okkkkk"},
    };
    for (const auto& [source, expected] : cases) {
        const TextLines lines(source);
        HighlightStates states;
        std::string colors;
        // One HighlightStates serves all lines in order, so an open string, heredoc or =begin
        // block carries over to the next line.
        for (int index = 0; index < lines.size(); ++index)
            colors += (index > 0 ? "\n" : "") + colors_of(lines, states, index);
        EXPECT_EQ(colors, expected) << source;
    }
}

TEST(HighlightStates, FollowsAChangeOnlyOnceToldOfIt) {
    TextLines lines("a\nb\nend");
    HighlightStates states;
    EXPECT_EQ(colors_of(lines, states, 2), "kkk");
    lines.set(1, "'");
    EXPECT_EQ(colors_of(lines, states, 2), "kkk");
    states.changed_from(1);
    EXPECT_EQ(colors_of(lines, states, 2), "sss");
}

std::vector<std::string> rows_after(std::initializer_list<std::string_view> writes) {
    WrappedRows rows;
    for (const std::string_view text : writes)
        rows.write(text, 0, 4);
    std::vector<std::string> texts;
    for (int index = 0; index < rows.size(); ++index)
        texts.push_back(rows[index].text);
    return texts;
}

TEST(WrappedRows, ContinuesAndWrapsWhatIsWritten) {
    EXPECT_THAT(rows_after({"abc", "", "def\n", "g"}), ElementsAre("abcd", "ef", "g"));
    EXPECT_THAT(rows_after({"éééé", "\n", "\n", "x\n\n"}), ElementsAre("éééé", "", "x", ""));
    EXPECT_THAT(rows_after({"abc\xE2\x86", "\x91z"}), ElementsAre("abc↑", "z"));
    // The first row is full, so the split character gathers its three bytes on the next one.
    EXPECT_THAT(rows_after({"abcd\xE2", "\x86", "\x91"}), ElementsAre("abcd", "↑"));

    // A long line written a byte at a time costs a row's work per byte, not the line's.
    WrappedRows rows;
    for (int byte = 0; byte < 400'000; ++byte)
        rows.write("x", 0, 4);
    EXPECT_EQ(rows.size(), 100'000);
}

} // namespace
