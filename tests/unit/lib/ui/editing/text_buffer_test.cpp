/*
 * Drives a TextBuffer with strings of keys and compares the outcome with a marked text. The marked
 * text before is parsed into a buffer with cursor and selection, press() runs each character as a
 * command or types it, and the result is turned back into a marked text. The same notation sets up
 * the bracket tests, while the search tests work on plain lines. Lines and columns count from
 * zero, and columns count characters, not bytes.
 */
#include <functional>
#include <map>

#include <gtest/gtest.h>

#include "lib/base/split_mix64.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/ui/editing/bracket_pair.h"
#include "lib/ui/editing/text_buffer.h"
#include "lib/ui/editing/text_search.h"

namespace {

// In these tests "¦" marks the cursor and "§" the other end of the selection.
TextBuffer buffer_of(std::string_view marked) {
    const auto without = [](std::string_view text, std::string_view mark) { return Text::replace_all(text, mark, ""); };
    const auto position = [](const std::string& text, std::string_view mark) {
        // The end of a buffer that holds just the text before the mark is the mark's position, in
        // the buffer's own lines and columns. The other mark must be gone from the text first, or
        // it would count as a column.
        return TextBuffer(text.substr(0, text.find(mark))).end();
    };
    TextBuffer buffer(without(without(marked, "¦"), "§"));
    const TextPosition cursor = position(without(marked, "§"), "¦");
    if (Text::contains(marked, "§"))
        buffer.select(position(without(marked, "¦"), "§"), cursor);
    else
        buffer.move_to(cursor);
    return buffer;
}

std::string marked(const TextBuffer& buffer) {
    auto lines = Text::split_all(buffer.text(), "\n");
    const auto [first, last] = buffer.selection_range();
    // The later mark goes in first: on a shared line, inserting the earlier one would shift the
    // column of the later. Without a selection both ends are equal, and one mark is enough.
    for (const TextPosition end : {last, first}) {
        lines[end.line].insert(Utf8::offset_of(lines[end.line], end.column), end == buffer.cursor() ? "¦" : "§");
        if (first == last)
            break;
    }
    return Text::join(lines, "\n");
}

// Each key must be a single character, because press() looks up one character at a time. What is
// not listed here is typed as text.
const std::map<std::string_view, std::function<void(TextBuffer&)>> KEYS = {
    {"←", [](auto& buffer) { buffer.move_left(); }},
    {"→", [](auto& buffer) { buffer.move_right(); }},
    {"↑", [](auto& buffer) { buffer.move_vertically(-1); }},
    {"↓", [](auto& buffer) { buffer.move_vertically(1); }},
    {"⇐", [](auto& buffer) { buffer.move_left(Selecting::YES); }},
    {"⇓", [](auto& buffer) { buffer.move_vertically(1, Selecting::YES); }},
    {"«", [](auto& buffer) { buffer.move_word(-1); }},
    {"»", [](auto& buffer) { buffer.move_word(1); }},
    {"⌂", &TextBuffer::select_word},
    {"↖", [](auto& buffer) { buffer.move_home(); }},
    {"⌫", &TextBuffer::backspace},
    {"⌦", &TextBuffer::delete_forward},
    {"⇥", &TextBuffer::tab},
    {"⇤", &TextBuffer::outdent},
    {"♯", &TextBuffer::toggle_comment},
    {"\n", &TextBuffer::newline},
    {"↶", &TextBuffer::undo},
    {"↷", &TextBuffer::redo},
};

void press(TextBuffer& buffer, std::string_view keys) {
    for (const auto& key : Utf8::Characters(keys)) {
        if (KEYS.contains(key.bytes)) {
            KEYS.at(key.bytes)(buffer);
        } else {
            buffer.type(key.bytes);
            // Called after each typed character, so that "end" moves back to its block's indent
            // once its last letter is there.
            buffer.dedent_closer();
        }
    }
}

struct Case {
    std::string_view before, keys, after;
};

void check(std::initializer_list<Case> cases) {
    for (const auto& [before, keys, after] : cases) {
        TextBuffer buffer = buffer_of(before);
        press(buffer, keys);
        EXPECT_EQ(marked(buffer), after) << before << " with " << keys;
    }
}

TEST(TextBuffer, KeepsAnyBytes) {
    for (const std::string_view text : {"", "a\n", "a\r\nb", "\n\n", "\xFF\xC3\n\xA9"})
        EXPECT_EQ(TextBuffer(text).text(), text);
    // A byte that is no valid UTF-8 counts as one character to move over. When the "x" between two
    // halves goes, they join into "é" and the cursor stands after it, not inside it.
    check({{"\xFF¦\xFEé", "x→→y", "\xFFx\xFEéy¦"}, {"\xC3x¦\xA9", "⌫", "é¦"}});
}

TEST(TextBuffer, Moves) {
    // Moving up or down remembers the column through a shorter line: from column 5 past "ab" back
    // to column 5. A step left in between sets a new one, so the same way ends at column 1. An
    // arrow without selecting goes to the selection's end on its side and moves no further.
    check({
        {"¦ab", "←", "¦ab"},
        {"ab¦\nc", "→→→", "ab\nc¦"},
        {"a¦b\nc§d", "→", "ab\nc¦d"},
        {"a§b\nc¦d", "←", "a¦b\ncd"},
        {"abcde¦f\nab\nabcdef", "↓↓", "abcdef\nab\nabcde¦f"},
        {"abcde¦f\nab\nabcdef", "↓←↓", "abcdef\nab\na¦bcdef"},
        {"   ¦ x", "↖", "    ¦x"},
        {"    ¦x", "↖", "¦    x"},
        {"¦foo, bar\nx", "»»»", "foo, bar\n¦x"},
        {"x\nfoo bar¦", "«««", "x¦\nfoo bar"},
        {"¦naïve", "»", "na¦ïve"},
        {"é.b¦ar x", "⌂", "é.§bar¦ x"},
        {"a ¦ b", "⌂xy", "a xy¦ b"},
    });
}

TEST(TextBuffer, DescribesTheSelection) {
    const TextBuffer buffer = buffer_of("a\nbé¦c\nde\n§f");
    EXPECT_EQ(buffer.selected_text(), "c\nde\n");
    EXPECT_EQ(buffer.selected_lines(), (LineSpan{1, 2}));
    const ColumnSpan expected[] = {{0, 0}, {2, 4}, {0, 3}, {0, 0}};
    for (int line = 0; line < 4; ++line)
        EXPECT_EQ(buffer.selected_columns(line), expected[line]) << line;
}

TEST(TextBuffer, Indents) {
    // A line indents the next only if it leaves a block open: "undo" merely ends in "do", and a
    // method with "=" after its parameters is complete, while "=" inside the parentheses is a
    // default value. Tab fills up to the next even column, 3 to 4 to 6, and leaves empty lines
    // empty.
    check({
        {"  if ready¦", "\n", "  if ready\n    ¦"},
        {"x.each do |a, b| ¦", "\n", "x.each do |a, b| \n  ¦"},
        {"x.map {|a|¦", "\n", "x.map {|a|\n  ¦"},
        {"undo |a|¦", "\n", "undo |a|\n¦"},
        {"if a then b end¦", "\n", "if a then b end\n¦"},
        {"def self.a?(b) = 1¦", "\n", "def self.a?(b) = 1\n¦"},
        {"def a(b = 1)¦", "\n", "def a(b = 1)\n  ¦"},
        {"if a\n  b\n\n  ¦", "end", "if a\n  b\n\nend¦"},
        {"  case a¦", "\nwhen 1", "  case a\n  when 1¦"},
        {"    a\n  ¦", "end", "    a\n  end¦"},
        {"abc¦", "⇥⇥", "abc   ¦"},
        {"§a\n\n b\n¦c", "⇥", "  §a\n\n   b\n¦c"},
        {" §  a\n b¦", "⇤", "§ a\nb¦"},
        {"   ¦", "⌫", " ¦"},
    });
}

TEST(TextBuffer, PairsBracketsAndQuotes) {
    // A closer is added only where it does not get in the way: not before "x", and no second quote
    // after the letter in "it's". Typing a closer that is already there steps over it, and
    // backspace between a fresh pair removes both. With a selection the bracket goes around it.
    check({
        {"¦", "f([\"a", "f([\"a¦\"])"},
        {"¦", "f(a)", "f(a)¦"},
        {"¦x", "(", "(¦x"},
        {"¦", "it's", "it's¦"},
        {"¦", "(⌫", "¦"},
        {"a¦b\nc§d", "[", "a[§b\nc¦]d"},
    });
}

TEST(TextBuffer, ErasesAndComments) {
    // Comments are taken away only if every line with text has one; otherwise each gets another,
    // so "# a" becomes "# # a" and a second toggle restores it.
    check({
        {"¦a", "⌫", "¦a"},
        {"é\n¦b", "⌫", "é¦b"},
        {"a¦\néb", "⌦⌦", "a¦b"},
        {"a¦", "⌦", "a¦"},
        {"a§b\nc\nd¦e", "⌦", "a¦e"},
        {"§a\n\n  b¦", "♯", "§# a\n\n  #¦ b"},
        {"§#a\n  # b¦", "♯", "§a\n  b¦"},
        {"§# a\nb¦", "♯", "§# # a\n#¦ b"},
    });
}

TEST(TextBuffer, UndoesRunsOfLikeEdits) {
    // "ab cd" makes three steps: "ab", the space and "cd". Moving the cursor ends a run, a new
    // edit drops what could be redone, and a deletion that removes nothing makes no step. The
    // dedent that a typed "d" sets off is undone together with the letter.
    check({
        {"x¦", "ab cd↶", "xab ¦"},
        {"x¦", "ab cd↶↶↶↶↷", "xab¦"},
        {"¦", "a←b↶", "¦a"},
        {"¦", "ab⇐c↶", "a¦b"},
        {"¦", "a↶b↷", "b¦"},
        {"¦", "a←→⌦↶", "¦"},
        {"if a\n  ¦", "en←→d↶", "if a\n  en¦"},
        {"a {\n  ¦}", "}", "a {\n}¦"},
        {"a {\n  ¦}", "}↶", "a {\n  }¦"},
    });
}

TEST(TextBuffer, ForgetsTheOldestSteps) {
    TextBuffer buffer;
    // The 101 words and their spaces make 202 steps, of which 200 are kept, so the first word and
    // its space stay.
    press(buffer, Text::repeat("a ", 101) + Text::repeat("↶", 300));
    EXPECT_EQ(buffer.text(), "a ");
}

TEST(TextBuffer, RandomEditsUndoToTheStartAndRedoToTheEnd) {
    const std::string start = "def a\n  b {\n    }\n\xC3 é\xA9\nend\n";
    std::vector<std::string_view> keys = {"end", "when ", "{", "}", "(", "\"", "é", "\xC3", " ", "x"};
    for (const auto& [key, action] : KEYS)
        keys.push_back(key);

    // The seed alone decides the keys, so the number printed on a failure is enough to repeat it.
    // The 80 presses must make no more steps than the buffer keeps, or undoing could not reach the
    // start.
    for (uint64_t seed = 0; seed < 200; ++seed) {
        SplitMix64 random(seed);
        TextBuffer buffer(start);
        for (int edit = 0; edit < 80; ++edit)
            press(buffer, keys[random.next() % keys.size()]);
        // A last edit, after which nothing that the random keys undid is left to redo.
        press(buffer, "!");

        std::vector<std::string> texts;
        // Gathers the texts from the newest to the oldest, without the start itself, so that the
        // redo loop below can take them from the back.
        for (; buffer.can_undo(); buffer.undo())
            texts.push_back(buffer.text());
        ASSERT_EQ(buffer.text(), start) << seed;
        for (; !texts.empty(); texts.pop_back()) {
            buffer.redo();
            ASSERT_EQ(buffer.text(), texts.back()) << seed;
        }
    }
}

TEST(TextSearch, FindsAroundTheEndsInBothDirections) {
    const TextLines lines("éBc bc\nx\nİ bc");
    // A search text in lower case ignores case, and one with a capital matches exactly, which is
    // why "BC" finds nothing and "Bc" a single place.
    const TextSearch search("bc");
    EXPECT_EQ(search.find(lines, {0, 2}, 1), (TextPosition{0, 4}));
    // No match starts after the last "bc", so the search goes on at the top. Column -1 below lies
    // before the first line's start and sends a backward search to the last line.
    EXPECT_EQ(search.find(lines, {2, 3}, 1), (TextPosition{0, 1}));
    EXPECT_EQ(search.find(lines, {0, -1}, -1), (TextPosition{2, 2}));
    EXPECT_EQ(TextSearch("x").find(lines, {1, 1}, 1), (TextPosition{1, 0}));
    EXPECT_EQ(TextSearch("BC").find(lines, {}, 1), std::nullopt);
    EXPECT_EQ(TextSearch("").find(lines, {}, 1), std::nullopt);
    EXPECT_EQ(search.count_matches(lines), 3);
    EXPECT_EQ(TextSearch("Bc").count_matches(lines), 1);
    // Matches do not overlap: five letters in a row hold two pairs, and the fifth is left over.
    EXPECT_EQ(TextSearch("éé").matches_in("xÉéééé"), (std::vector<ColumnSpan>{{1, 3}, {3, 5}}));
}

TEST(BracketPair, MatchesTheBracketBesideTheCursor) {
    const auto pair_in = [](const std::string& text) {
        const TextBuffer buffer = buffer_of(text);
        return matching_brackets(buffer.lines(), buffer.cursor());
    };
    // The bracket after the cursor wins over the one before it, and only brackets of its own kind
    // are counted, so the "[" inside does not matter.
    EXPECT_EQ(pair_in("()¦(é(b)[)]"), (BracketPair{{0, 2}, {0, 8}}));
    EXPECT_EQ(pair_in("é{\n\n{}}¦"), (BracketPair{{2, 2}, {0, 1}}));
    EXPECT_EQ(pair_in("(a¦b)"), std::nullopt);
    // The partner is found 399 lines away but not 400, which bounds the work for a bracket that
    // has none.
    EXPECT_TRUE(pair_in("¦(" + std::string(399, '\n') + ")"));
    EXPECT_FALSE(pair_in("¦(" + std::string(400, '\n') + ")"));
}

} // namespace
