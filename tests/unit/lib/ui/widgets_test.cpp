/*
 * Checks the text helpers, the scroll bar, the text field, the clipboard and the drop list, partly
 * by their answers and partly by the pixels they draw. Drawing tests start from a black canvas and
 * measure the box around the changed pixels. Expected widths are computed from the font's own
 * measures instead of fixed numbers, so the cases sit exactly at the edge between fitting and not.
 * The clipboard is shared by all fields, so a test that pastes sets its text first.
 */
#include <gmock/gmock.h>

#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/ui/clipboard.h"
#include "lib/ui/drop_list.h"
#include "lib/ui/text_field.h"
#include "lib/ui/ui.h"

namespace {

using Rows = std::vector<std::string>;

// The box around the pixels that pass the test.
template <typename Test>
Rect extent(const Canvas& canvas, Test&& test) {
    std::optional<Rect> box;
    for (int y = 0; y < canvas.h(); ++y)
        for (int x = 0; x < canvas.w(); ++x)
            if (const Rect pixel = Rect::at(x, y, 1, 1); test(canvas.get(x, y)))
                box = box.value_or(pixel).united(pixel);
    // With no pixel that passes, the answer is an empty Rect, which the scroll bar cases use to
    // say that nothing was drawn.
    return box.value_or(Rect());
}

Rect ink(const Canvas& canvas) {
    return extent(canvas, [](Color color) { return color != Gfx::BLACK; });
}

// The text with a bar at the cursor, in brackets if it is selected.
std::string state_of(const TextField& field) {
    // The cursor counts characters, so the text is split by Utf8 and not by bytes.
    const std::string text = std::string(Utf8::first(field.text(), field.cursor())) + "|" +
                             std::string(Utf8::from(field.text(), field.cursor()));
    return field.all_selected() ? "[" + text + "]" : text;
}

TEST(UI, EllipsisKeepsTheLongestBeginningThatFits) {
    const int dots = Gfx::text_width("…");
    EXPECT_EQ(UI::ellipsis("né WWW", Gfx::text_width("né WWW")), "né WWW");
    EXPECT_EQ(UI::ellipsis("né WWW", Gfx::text_width("né W") + dots), "né W…");
    // One pixel less and the "W" has to go, and the space before it goes too. Even where "…"
    // itself does not fit it is the answer, and an empty text gives way to it only when the room
    // is negative.
    EXPECT_EQ(UI::ellipsis("né WWW", Gfx::text_width("né W") + dots - 1), "né…");
    EXPECT_EQ(UI::ellipsis("né WWW", dots - 1), "…");
    EXPECT_EQ(UI::ellipsis("", 0), "");
    EXPECT_EQ(UI::ellipsis("", -1), "…");
}

TEST(UI, TheFittingEndIsTheLongestThatFits) {
    EXPECT_EQ(UI::fitting_end("né WWW", Gfx::text_width("WW")), "WW");
    EXPECT_EQ(UI::fitting_end("né WWW", Gfx::text_width("né WWW")), "né WWW");
    EXPECT_EQ(UI::fitting_end("né WWW", -1), "");
}

TEST(UI, FitsWholeHintsAndCutsNoneInAWord) {
    const std::string_view hints = "Arrows move  •  N new game  •  Esc clear";
    const auto width = [](std::string_view text) { return Gfx::text_width(text, Gfx::SMALL); };
    const struct {
        int64_t room;
        // Each case but the last two leaves one pixel too little for the row above it, so whole
        // hints drop off the end one by one. Once not even the first hint fits with its bullet, it
        // is cut like any other text, and "Arrows m…" shows that this can fall inside a word.
        std::string_view shown;
    } cases[] = {
        {width(hints), hints},
        {width(hints) - 1, "Arrows move  •  N new game  •  …"},
        {width("Arrows move  •  N new game  •  …") - 1, "Arrows move  •  …"},
        {width("Arrows move  •  …") - 1, "Arrows move…"},
        {width("Arrows m…"), "Arrows m…"},
    };
    for (const auto& [room, shown] : cases)
        EXPECT_EQ(UI::fit_hints(hints, room, Gfx::SMALL), shown) << room;
    EXPECT_EQ(UI::fit_hints("no bullets in this one", width("no bullets…"), Gfx::SMALL), "no bullets…");
}

TEST(UI, WrapsByColumns) {
    // A row breaks at its last space, which is dropped: "green apple" at 7 gives "green" and
    // "apple". Without such a space it is cut at the width, and the next row keeps its leading
    // space, as " bbb" does. A final line break adds no empty row, a tab becomes two spaces, a
    // stray byte takes one column, and a width of 0 counts as 1.
    const std::tuple<std::string_view, int, Rows> cases[] = {
        {"", 5, {}},
        {"\n", 5, {""}},
        {"a\n", 5, {"a"}},
        {"a\n\nb\n\n", 5, {"a", "", "b", ""}},
        {"green apple pie", 7, {"green", "apple", "pie"}},
        {"ééééabcd\xFFé", 4, {"éééé", "abcd", "\xFFé"}},
        {"aaaa bbbb", 4, {"aaaa", " bbb", "b"}},
        {"a cd efgh   ij", 4, {"a cd", " efg", "h", "ij"}},
        {"abcd  \n efghi", 4, {"abcd", "  ", " efg", "hi"}},
        {"ab cd  ", 5, {"ab cd", "  "}},
        {"\ta ", 9, {"  a "}},
        {"abc", 0, {"a", "b", "c"}},
    };
    for (const auto& [text, columns, rows] : cases)
        EXPECT_EQ(UI::wrap(text, columns), rows) << text;
}

// The paced forms hand over what the others answer, and call their pace after each stretch of rows, words or
// characters, a long word's among them.
TEST(UI, PacedWrapsAndWidthsCallTheirPaceBetweenStretches) {
    // Static, so that the lambda can count without a capture.
    static int paced;
    const Gfx::Pace pace = [] { ++paced; };
    // 200 short words and one long one make 201 words, and 600 characters plus three full
    // stretches.
    const std::string text = Text::repeat("ab ", 200) + std::string(3 * Gfx::CHARACTERS_PER_PACE, 'x');
    Rows rows;
    std::string line;
    const auto take = [&](std::string_view row) { rows.emplace_back(row); };
    const struct {
        std::function<void()> run;
        Rows expected;
        // Whole stretches only, as the division drops a remainder. Wrapping by pixels counts
        // words, and the long word adds three calls of its own for its characters.
        int paces;
    } cases[] = {
        {[&] { UI::wrap_each(text, 3, line, take, pace); }, UI::wrap(text, 3),
         int(UI::wrap(text, 3).size()) / UI::ROWS_PER_PACE},
        {[&] { UI::wrap_to_each(text, 1, Gfx::UI, line, take, pace); }, UI::wrap_to(text, 1),
         201 / UI::ROWS_PER_PACE + 3},
        {[&] { rows = {std::to_string(Gfx::text_width(text, Gfx::UI, pace))}; },
         {std::to_string(Gfx::text_width(text))},
         (600 + 3 * Gfx::CHARACTERS_PER_PACE) / Gfx::CHARACTERS_PER_PACE},
    };
    for (const auto& [run, expected, paces] : cases) {
        // The cases share the rows and the counter, so both start afresh before each run.
        rows.clear();
        paced = 0;
        run();
        EXPECT_EQ(rows, expected);
        EXPECT_EQ(paced, paces);
    }
}

TEST(UI, WrapsByPixelsWithoutCuttingWords) {
    const int room = 5 * UI::mono_w();
    // Here line breaks and tabs are blanks like any other, unlike in wrap(). "lengthy" has seven
    // letters in a room for five and still stays whole on its own row.
    EXPECT_EQ(UI::wrap_to(" ab\n cd e lengthy f\tg ", room, Gfx::MONO), (Rows{"ab cd", "e", "lengthy", "f g"}));
    EXPECT_EQ(UI::wrap_to(" \n", room), Rows{});
    // A bullet that parts two hints is dropped where the line breaks between them, at either end.
    EXPECT_EQ(UI::wrap_to("ab • cd • e", room, Gfx::MONO), (Rows{"ab", "cd", "e"}));
    EXPECT_EQ(UI::wrap_to("abc • d • efghi • j", room, Gfx::MONO), (Rows{"abc", "d", "efghi", "j"}));
}

// Anything quadratic would run into the test's time limit.
TEST(UI, FitsAMegabyte) {
    // Both texts are one mebibyte: 16 bytes repeated 65,536 times, and a single word without a
    // place to break.
    const std::string words = Text::repeat("the quick brown ", 1 << 16), word(1 << 20, 'x');
    EXPECT_LT(UI::ellipsis(words, 300).size(), 100u);
    EXPECT_EQ(UI::wrap(word, 16).size(), 1u << 16);
    EXPECT_EQ(UI::wrap_to(words, 1 << 30).size(), 1u);
}

TEST(UI, PlacesTheScrollThumb) {
    // The track leaves 4 pixels free at both ends, so a height of 100 gives 92. Showing 10 of 40
    // makes a thumb of 92 * 10 / 40 = 23, and starting at 30 moves it down by 92 * 30 / 40 = 69,
    // from 9 to 78. The thumb is never shorter than 20 in these cases, and with two thousand
    // million rows the product exceeds 32 bits. Nothing is drawn when all rows show or the track
    // is too short.
    const struct {
        int height, first, shown, total;
        Rect thumb;
    } cases[] = {
        {100, 0, 10, 40, Rect::at(52, 9, 4, 23)},
        {100, 30, 10, 40, Rect::at(52, 78, 4, 23)},
        {100, 1'999'999'999, 1, 2'000'000'000, Rect::at(52, 81, 4, 20)},
        {100, 0, 10, 10, {}},
        {100, 0, -1, 0, {}},
        {23, 0, 10, 40, {}},
    };
    for (const auto& [height, first, shown, total, thumb] : cases) {
        Canvas canvas(70, 120, Gfx::BLACK);
        UI::scrollbar(canvas, Rect::at(10, 5, 50, height), first, shown, total);
        EXPECT_EQ(ink(canvas), thumb) << first << " of " << total;
    }
}

TEST(TextField, Edits) {
    const KeyEvent all = KeyEvent::with_ctrl(Key::A), paste = KeyEvent::with_ctrl(Key::V), x = KeyEvent::typing('x');
    // The field holds five characters. Typing into a full one changes nothing, a longer text given
    // at the start is kept, and a paste takes the first line as far as there is room: "1ü" into
    // "abc". Copying ends the selection, so the paste after it adds to the text, and cutting with
    // nothing selected takes the whole text.
    const struct {
        std::string text;
        std::vector<KeyEvent> keys;
        std::string_view expected;
    } cases[] = {
        {"aéb", {{Key::LEFT}, {Key::BACKSPACE}, x}, "ax|b"},
        {"éb", {{Key::HOME}, {Key::LEFT}, {Key::BACKSPACE}, {Key::DELETE}}, "|b"},
        {"ab", {{Key::HOME}, {Key::END}, {Key::RIGHT}, {Key::DELETE}}, "ab|"},
        {"ééééé", {x}, "ééééé|"},
        {"too long", {x, {Key::BACKSPACE}}, "too lon|"},
        {"abcde", {{Key::HOME}, all}, "[abcde|]"},
        {"abcde", {all, x}, "x|"},
        {"abc", {all, {Key::LEFT}}, "|abc"},
        {"abc", {all, {Key::DELETE}}, "|"},
        {"", {all}, "|"},
        {"abc", {all, paste}, "1ü3|"},
        {"abc", {{Key::LEFT}, paste}, "ab1ü|c"},
        {"abc", {all, KeyEvent::with_ctrl(Key::C), paste}, "abcab|"},
        {"ab", {KeyEvent::with_ctrl(Key::X), x, paste}, "xab|"},
        // Two halves of a character join when what kept them apart goes.
        {"\xC3-\xA9", {{Key::LEFT}, {Key::BACKSPACE}, {Key::RIGHT}}, "é|"},
    };
    for (const auto& [text, keys, expected] : cases) {
        // Some cases copy or cut, which would leave their text to the next one.
        Clipboard::set_text("1ü3\nsecond line");
        TextField field(text, 5);
        for (const KeyEvent& key : keys)
            EXPECT_TRUE(field.key(key));
        EXPECT_EQ(state_of(field), expected);
    }
}

TEST(TextField, LeavesOtherKeysToItsOwner) {
    TextField field("abc");
    field.select_all();
    for (const KeyEvent& key : {KeyEvent::typing('\n'), KeyEvent::typing('\t'), KeyEvent{Key::ESC}, KeyEvent{Key::UP},
                                KeyEvent::with_ctrl(Key::LEFT), KeyEvent::with_ctrl(Key::SPACE)})
        EXPECT_FALSE(field.key(key)) << key.name();
    EXPECT_EQ(state_of(field), "[abc|]");
}

TEST(TextField, ScrollsALongTextToItsCursorInsideItsArea) {
    const Rect area = Rect::at(20, 10, 60, 30);
    TextField field(std::string(50, 'W'));
    // The first pass has the cursor at the end of the text, near the area's right edge at 80. Home
    // then brings it to the left edge for the second.
    for (const int cursor_x : {76, 20}) {
        Canvas canvas(120, 50, Gfx::BLACK);
        field.draw_text(canvas, area, {.focused = true});
        EXPECT_EQ(extent(canvas, [](Color color) { return color == UI::FOCUS; }).left(), cursor_x);
        EXPECT_TRUE(area.inset(-2, 0).contains(ink(canvas)));
        // Drawing narrows the clip to the area and must put it back for whatever is drawn next.
        EXPECT_EQ(canvas.clip_rect(), canvas.bounds());
        field.key({Key::HOME});
    }
}

// A placeholder, and a text while it is not being edited, show from their start, cut short of the area's edge with
// "…" and not by the clip in the middle of a letter, wherever the cursor was left.
TEST(TextField, CutsATextThatIsTooLongWithAnEllipsisWhileItIsNotEdited) {
    const Rect area = Rect::at(20, 10, 60, 30);
    const std::string name = "my-first-drawing.paint";
    TextField typed(name);
    // With the cursor at the end, an edited field would scroll; this one must still show its
    // start.
    typed.key({Key::END});
    const struct {
        TextField field;
        std::string_view shown;
        Color color;
    } CASES[] = {{TextField(), "Search  (Ctrl+F)", Theme::FAINT}, {typed, name, Theme::TEXT}};
    for (const auto& [field, shown, color] : CASES) {
        SCOPED_TRACE(shown);
        Canvas canvas(120, 50, Gfx::BLACK), expected(120, 50, Gfx::BLACK);
        field.draw_text(canvas, area, {.placeholder = "Search  (Ctrl+F)"});
        UI::text_fit(expected, area.centered({area.width(), Gfx::line_height()}).origin(), shown, area.width(), color);
        // Compares the boxes around the drawn pixels. The two checks after it keep the text inside
        // the area and yet close to its edge, so it is not cut much too early.
        EXPECT_EQ(ink(canvas), ink(expected));
        EXPECT_LE(ink(canvas).right(), area.right());
        EXPECT_GT(ink(canvas).right(), area.right() - 12);
    }
}

TEST(Clipboard, CountsTheCopiesOfAppsButNotOfTheHost) {
    // The count runs on through the whole program, so only the difference can be checked. Setting
    // the same empty text twice counts as two copies.
    const int64_t before = Clipboard::copies();
    Clipboard::set_text("");
    Clipboard::set_text("");
    Clipboard::take_from_host("a");
    Clipboard::append_from_host("b");
    EXPECT_EQ(Clipboard::text(), "ab");
    EXPECT_EQ(Clipboard::copies(), before + 2);
}

TEST(DropList, KeepsWhatFitsAndFindsTheItemUnderThePointer) {
    DropList list("Nothing");
    list.open({"a", "b", "c"}, Rect::at(10, 20, 200, 100));
    // A row is 30 high with 6 of padding above and below the list: three rows would need 102 of
    // the 100 given, so two remain, 2 * 30 + 12 = 72. The first row covers y 26 to 55 and the
    // second 56 to 85.
    EXPECT_EQ(list.rect(), Rect::at(10, 20, 200, 72));
    const std::pair<Point, std::optional<std::string>> cases[] = {
        {{10, 26}, "a"}, {{209, 85}, "b"}, {{10, 25}, {}}, {{210, 30}, {}}, {{9, 30}, {}}, {{50, 86}, {}},
    };
    for (const auto& [pointer, item] : cases)
        EXPECT_EQ(list.item_at(pointer), item);

    // The answer tells whether the lit row changed: y 30 and 55 are both in the first row. After
    // closing, the row goes dark, which is a change as well.
    EXPECT_TRUE(list.hover({50, 30}));
    EXPECT_FALSE(list.hover({60, 55}));
    list.close();
    EXPECT_TRUE(list.hover({60, 55}));
    EXPECT_EQ(list.item_at({60, 55}), std::nullopt);

    // Even without any room one row is kept, 30 + 12 = 42, and an empty list has the same height.
    list.open({"a", "b"}, Rect::at(0, 0, 200, 0));
    EXPECT_EQ(list.rect().height(), 42);
    EXPECT_EQ(list.shown_count(), 1);
    list.open({}, Rect::at(0, 0, 200, 500));
    EXPECT_EQ(list.rect().height(), 42);
    EXPECT_FALSE(list.hover({5, 10}));
}

// Rows that do not fit scroll into view: the arrows keep the lit row shown, the wheel moves the rows within the
// items' ends, and the pointer finds the item now drawn under it.
TEST(DropList, ScrollsTheRowsThatDoNotFit) {
    DropList list("Nothing");
    list.open({"a", "b", "c", "d", "e"}, Rect::at(0, 0, 200, 2 * DropList::ITEM_H + 2 * DropList::PAD));
    const Point second_row{50, DropList::PAD + DropList::ITEM_H + 4};
    // The first press lights "a" and the fifth "e", which scrolls the two rows to "d" and "e". Of
    // the two presses up, the first stays within them and only the second scrolls.
    for (int down = 0; down < 5; ++down)
        list.key({Key::DOWN});
    EXPECT_EQ(list.first_shown(), 3);
    EXPECT_EQ(list.item_at(second_row), "e");
    list.key({Key::UP});
    list.key({Key::UP});
    EXPECT_EQ(list.first_shown(), 2);
    EXPECT_EQ(list.key({Key::ENTER}), "c");

    list.open({"a", "b", "c", "d", "e"}, Rect::at(0, 0, 200, 2 * DropList::ITEM_H + 2 * DropList::PAD));
    EXPECT_FALSE(list.wheel(-1));
    EXPECT_TRUE(list.wheel(2));
    EXPECT_EQ(list.item_at(second_row), "d");
    // The wheel stops at 3, since five items less two rows leave three to scroll. A turn that
    // moves nothing answers false.
    EXPECT_TRUE(list.wheel(9));
    EXPECT_EQ(list.first_shown(), 3);
    EXPECT_FALSE(list.wheel(1));
    list.key({Key::UP});
    EXPECT_EQ(list.first_shown(), 3);
    EXPECT_EQ(list.key({Key::ENTER}), "e");
}

// The keys go on from the row that the pointer lit; a list with no items has no row to light.
TEST(DropList, TheKeysMoveOnFromTheRowThatThePointerLit) {
    DropList list("Nothing");
    list.open({"a", "b", "c"}, Rect::at(0, 0, 200, 200));
    list.hover({50, DropList::PAD + DropList::ITEM_H + 4});
    // Moving only lights "c" and chooses nothing; Enter returns the item and closes the list.
    EXPECT_EQ(list.key({Key::DOWN}), std::nullopt);
    EXPECT_TRUE(list.is_open());
    EXPECT_EQ(list.key({Key::ENTER}), "c");
    EXPECT_FALSE(list.is_open());
    // With no row lit, the first shown.
    list.open({"a", "b", "c", "d", "e"}, Rect::at(0, 0, 200, 2 * DropList::ITEM_H + 2 * DropList::PAD));
    list.wheel(2);
    // A pointer outside the list puts out the lit row, so Enter falls back to the first row in
    // view, the third item after the wheel.
    list.hover({-1, -1});
    EXPECT_EQ(list.key({Key::ENTER}), "c");

    list.open({}, Rect::at(0, 0, 200, 200));
    EXPECT_EQ(list.key({Key::UP}), std::nullopt);
    EXPECT_EQ(list.key({Key::DOWN}), std::nullopt);
    EXPECT_TRUE(list.is_open());
    // Enter closes an empty list too, with no item to return.
    EXPECT_EQ(list.key({Key::ENTER}), std::nullopt);
    EXPECT_FALSE(list.is_open());
}

} // namespace
