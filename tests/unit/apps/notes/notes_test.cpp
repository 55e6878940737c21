/*
 * Drives a Notes window on a simulated desktop with keys, clicks and skipped time, then checks
 * what the window shows against what the file store holds. The fixture writes the files before it
 * opens the window, so each test starts from a known list, in which the highest number comes
 * first. Clicks are aimed through the same layout code that the window draws with. Saving hangs on
 * time and on leaving a note, so many tests skip past the save delay, close the window or open
 * another note before they look at a file.
 */
#include <fmt/core.h>
#include <gmock/gmock.h>

#include "apps/notes/note_files.h"
#include "apps/notes/notes.h"
#include "lib/base/text.h"
#include "lib/desktop/notices.h"
#include "lib/storage/file_store.h"
#include "lib/ui/clipboard.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

using testing::ElementsAre;
using testing::StartsWith;

// Holds the desktop and the window under test, with short ways to reach the state that the tests
// compare.
struct NotesWindow : testing::Test {
    // The files go in before the window opens, so it lists them from the start. Without files it
    // opens over whatever the store holds, and on an empty store the window makes its welcome
    // note. A second call puts the new window in `notes`; a test that still needs the first must
    // keep its own pointer.
    void open(std::initializer_list<std::pair<std::string, std::string>> files = {}) {
        for (const auto& [name, text] : files)
            desktop.files().write(name, text);
        notes = desktop.open<Notes>();
    }
    const std::string& shown() const { return notes->state().note.name(); }
    const TextBuffer& buffer() const { return notes->state().note.buffer(); }
    const std::vector<std::string>& listed() const { return notes->state().list.names; }
    // The result refers to text handed out by the store, so copy it if it must outlast a later
    // change to the file.
    const std::string& stored(std::string_view name) { return desktop.files().read(name); }
    // Rows count from 0 at the top of the list; the point lies 10 pixels into the row.
    void click_row(int row) { desktop.click({40, NotesLayout::LIST_TOP + 10 + row * NotesLayout::ITEM_H}); }
    void click_delete() { desktop.click(NotesLayout{notes->client_size()}.delete_button().center()); }
    // The point just right of `text` on the given line, 5 pixels below the line's top. It holds
    // for a window of 760 by 470 that isn't scrolled, and `text` must be everything on the line
    // before that point.
    static Point after(std::string_view text, int line) {
        return NotesLayout{{760, 470}}.text_origin().moved(Gfx::text_width(text), line * NotesLayout::LINE_H + 5);
    }

    // Declared before the window pointer, so it is destroyed after it.
    TestDesktop desktop;
    std::shared_ptr<Notes> notes;
};

TEST(NoteFiles, TheSummaryIsTheFirstTwoLinesWithText) {
    // Blank lines are passed over and both ends trimmed, the carriage return included; "eggs" is
    // the third line with text and is left out.
    const auto [title, preview] = NoteFiles::summary_of("   \n  Shopping  \n\n milk \r\neggs");
    EXPECT_EQ(title, "Shopping");
    EXPECT_EQ(preview, "milk");
    EXPECT_EQ(NoteFiles::summary_of(" \n\t\n").title, "New note");
}

TEST_F(NotesWindow, NotesAreOrderedAndNumberedByTheirNumbers) {
    // The number is read leniently: "1_4" counts as 14, "0d12" as 12, " \t10" as 10 and "007" as
    // 7, while the double underscore in "1__5" ends the number at 1. Names whose number comes out
    // as zero or less, or that have none, are no notes.
    for (const char* name : {"note-0", "note-", "note--2", "notes.txt", "note-3-copy", "note-3", "note-007",
                             "note-0d12", "note-+11", "note- \t10", "note-1_4", "note-1__5", "note-0d", "note-00"})
        desktop.files().write(name, "x");
    // Both notes numbered 3 are kept, ordered by name although the copy was written first.
    EXPECT_THAT(NoteFiles::all_names(), ElementsAre("note-1_4", "note-0d12", "note-+11", "note- \t10", "note-007",
                                                    "note-3", "note-3-copy", "note-1__5"));
    // One more than the highest number, 14; gaps further down are not filled.
    EXPECT_EQ(NoteFiles::create(), "note-15");
}

TEST_F(NotesWindow, ANumberPastAnyIntegerStillOrdersAndCountsOn) {
    // The last of these is the largest signed 64-bit number and the second lies far beyond it, so
    // both the order and the next number need arithmetic without that limit.
    open({{"note-1", "one"}, {"note-99999999999999999999999", "beyond"}, {"note-9223372036854775807", "last"}});
    EXPECT_THAT(listed(), ElementsAre("note-99999999999999999999999", "note-9223372036854775807", "note-1"));
    // Twenty-three nines plus one give a 1 with twenty-three zeros, and the next note counts on
    // from there.
    for (const char* expected : {"note-100000000000000000000000", "note-100000000000000000000001"}) {
        desktop.press("ctrl+n");
        // A note left blank is thrown away, so without this text the second round would get the
        // first number again.
        desktop.type("text");
        EXPECT_EQ(shown(), expected);
        EXPECT_EQ(listed().front(), expected);
    }
    EXPECT_EQ(stored("note-1") + stored("note-9223372036854775807"), "onelast");
}

// The heading's clip cuts it off where it would run into the Delete button, as it would look in a wider window.
TEST_F(NotesWindow, ALongHeadingIsCutOffByItsClipAndNotShortened) {
    constexpr int FIRST_CLIP_RIGHT = 593; // of the heading in a window of the first size
    open({{"note-1", std::string(100, 'W')}});
    // Reads the same columns at both window sizes, from the list's right edge to where the first
    // clip ends. A heading shortened to fit the first window would differ here from the one in the
    // wider window.
    const auto heading = [&] {
        std::vector<Color> colors;
        for (int y = 0; y < NotesLayout::HEADER_H; ++y)
            for (int x = NotesLayout::LIST_W; x < FIRST_CLIP_RIGHT; ++x)
                colors.push_back(desktop.pixel({x, y}));
        return colors;
    };
    desktop.advance(1);
    const std::vector<Color> first = heading();
    desktop.resize({1200, 470});
    EXPECT_EQ(heading(), first);
}

// The list narrows before the paper does, so that the note shows and can be deleted at every size.
TEST_F(NotesWindow, ASmallWindowNarrowsTheListAndKeepsThePaper) {
    open({{"note-1", "one"}, {"note-2", "two"}});
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{330, 300}, Size{640, 638}, Size{1280, 638}}) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size.width << "x" << size.height;
        const NotesLayout layout{size};
        // The paper keeps at least half of the width, whatever the list has to give up.
        EXPECT_GE(layout.paper().width(), size.width / 2);
        EXPECT_FALSE(layout.delete_button().empty());
    }
    // The extra height makes room for a second row; the newest note is row 0, so row 1 is note-1.
    desktop.resize({Window::MIN_W, Window::MIN_H + 100});
    click_row(1);
    EXPECT_EQ(shown(), "note-1");
    click_delete();
    EXPECT_THAT(listed(), ElementsAre("note-2"));
}

// A window made small scrolls the note to keep the cursor in view; brought back to a size where the note fits, it shows
// the note from its start again, the cursor still in view.
TEST_F(NotesWindow, AWindowThatGrowsAgainShowsTheWholeNote) {
    open();
    // With the cursor at the very end, a window of the least size has to scroll to show it.
    desktop.press("ctrl+end");
    for (const Size size : {Size{760, 470}, Size{640, 400}}) {
        desktop.resize({Window::MIN_W, Window::MIN_H});
        const NoteView small = notes->state().view;
        // Scrolling in either direction will do, so the two offsets are added.
        EXPECT_GT(small.scroll_x + small.first_line, 0) << "the small window scrolls";
        desktop.resize(size);
        EXPECT_EQ(notes->state().view.scroll_x, 0) << size.width;
        EXPECT_EQ(notes->state().view.first_line, 0) << size.width;
    }
    // Growing to a size that is still small: here the note need not return to its start, but the
    // cursor must stay inside the view.
    desktop.resize({Window::MIN_W, Window::MIN_H});
    desktop.resize({300, 200});
    const NotesLayout layout{{300, 200}};
    const NoteView view = notes->state().view;
    const auto [line, column] = notes->state().note.buffer().cursor();
    EXPECT_GE(line, view.first_line);
    // Lines run up to but not including the first hidden one, whereas the cursor's x below may
    // equal the right edge of the text room.
    EXPECT_LT(line, view.first_line + layout.visible_lines());
    const int x = NoteView::x_of(notes->state().note.buffer().current_line(), column);
    EXPECT_GE(x, view.scroll_x);
    EXPECT_LE(x, view.scroll_x + layout.text_room());
}

TEST_F(NotesWindow, SavesWhenTheTypingPausesAndOnClosing) {
    open();
    const std::string welcome = stored("note-1");
    EXPECT_THAT(welcome, StartsWith("Welcome to Notes\n"));
    desktop.type("a");
    // One short of the delay, twice: by the second check nearly two delays have passed since the
    // "a", yet nothing is saved, because the line break started the wait afresh. One more step
    // completes it.
    desktop.skip(Notes::SAVE_DELAY - 1);
    desktop.type("\n");
    desktop.skip(Notes::SAVE_DELAY - 1);
    EXPECT_EQ(stored("note-1"), welcome);
    desktop.skip(1);
    EXPECT_EQ(stored("note-1"), welcome + "a\n");
    desktop.type("b");
    // Closing saves at once, without waiting for the delay.
    desktop.close();
    EXPECT_EQ(stored("note-1"), welcome + "a\nb");
}

TEST_F(NotesWindow, ABlankNoteIsThrownAwayWhenLeft) {
    open({{"note-1", "one"}, {"note-2", "two"}});
    desktop.press("ctrl+n");
    // Spaces and line breaks alone count as blank, so the next Ctrl+N discards this note and its
    // number 3 is free again.
    desktop.type(" \n");
    desktop.press("ctrl+n");
    EXPECT_EQ(shown(), "note-3");
    // The blank note-3 is still row 0, so row 1 is note-2. Leaving note-3 discards it; note-2,
    // emptied here, goes when the window closes.
    click_row(1);
    desktop.press("ctrl+a");
    desktop.press("delete");
    desktop.close();
    EXPECT_THAT(NoteFiles::all_names(), ElementsAre("note-1"));
}

TEST_F(NotesWindow, ABlankNoteStaysIfAnotherWindowHasWrittenInIt) {
    // The first window is blank in both rounds: once untouched, once with an unsaved space that
    // must not be written over the other window's text either.
    for (const char* typed : {"", " "}) {
        open({{"note-1", ""}});
        desktop.type(typed);
        const auto blank = notes;
        open();
        desktop.type("kept");
        desktop.close();
        blank->close_window();
        // Lets a save that is still waiting run out, so that a late write would show.
        desktop.skip(Notes::SAVE_DELAY);
        EXPECT_EQ(stored("note-1"), "kept");
    }
}

// A note renamed onto the shown one, as a terminal's mv does, is what the paper shows from then on.
TEST_F(NotesWindow, ANoteWithoutEditsFollowsItsFile) {
    // The window opens on the newest note, note-9, which the rename then replaces.
    open({{"note-1", "one"}, {"note-9", "nine"}});
    desktop.files().rename("note-1", "note-9");
    desktop.advance(1);
    EXPECT_EQ(buffer().text(), "one");
    EXPECT_THAT(listed(), ElementsAre("note-9"));
    desktop.type("!");
    desktop.press("ctrl+s");
    EXPECT_EQ(stored("note-9"), "one!");

    desktop.files().remove("note-9");
    desktop.advance(1);
    EXPECT_THAT(NoteFiles::all_names(), ElementsAre("note-1")) << "the welcome note, as when there is none";
    EXPECT_THAT(buffer().text(), StartsWith("Welcome"));
}

// An edit made before the file changed elsewhere goes to a new note, and the user hears of it; a removed file comes
// back with the edit.
TEST_F(NotesWindow, AnEditIsNeverSavedOverAFileChangedElsewhere) {
    // The shown note-9 is replaced by another note, rewritten, and removed, in that order.
    const std::function<void(FileStore&)> changes[] = {
        [](FileStore& files) { files.rename("note-1", "note-9"); },
        [](FileStore& files) { files.write("note-9", "from a program"); },
        [](FileStore& files) { files.remove("note-9"); },
    };
    for (int change = 0; change < std::ssize(changes); ++change) {
        for (const std::string& name : desktop.files().names())
            desktop.files().remove(name);
        open({{"note-1", "one"}, {"note-9", "nine"}});
        desktop.type("!");
        changes[change](desktop.files());
        // A copy, taken after the change and before the save, since the save may alter the store.
        // It is empty after a removal, when there is no other version to protect.
        const std::string other = stored("note-9");
        desktop.press("ctrl+s");
        if (other.empty()) {
            EXPECT_EQ(stored("note-9"), "nine!");
            EXPECT_THAT(desktop.notices(), testing::Each(testing::Not(testing::HasSubstr("elsewhere"))));
        } else {
            EXPECT_EQ(stored("note-9"), other) << change;
            // The new note takes the number after 9, the highest in both cases.
            EXPECT_EQ(stored("note-10"), "nine!") << change;
            EXPECT_EQ(shown(), "note-10");
            EXPECT_EQ(desktop.last_notice(),
                      fmt::format("“{}” was changed elsewhere: your version is kept as a new note, “nine!”, marked "
                                  "“Yours” in the list",
                                  NoteFiles::summary_of(other).title));
            EXPECT_THAT(notes->state().kept_aside, testing::ElementsAre("note-10"));
        }
        desktop.close();
        // Lets the notices expire; otherwise the last round, which expects no word of a change
        // elsewhere, would still find those of the rounds before it.
        desktop.skip(Notices::LIFETIME + 1);
    }
}

// The two rows begin alike, and the mark that tells the user's apart shows whole even in the narrowest list.
TEST_F(NotesWindow, TheMarkOfTheUsersVersionShowsWholeAtEverySize) {
    open({{"note-1", "one"}, {"note-9", "Todo (changed by me)"}});
    // The edit becomes note-10, the highest number, and so the marked row is row 0.
    desktop.type("!");
    desktop.files().write("note-9", "Todo (changed by a program)");
    desktop.press("ctrl+s");
    ASSERT_THAT(notes->state().kept_aside, ElementsAre("note-10"));
    for (const Size size :
         {Size{Window::MIN_W, Window::MIN_H + 100}, Size{260, 180}, Size{240, 560}, Size{320, 240}, Size{760, 470}}) {
        desktop.resize(size);
        const std::vector<App::LayoutBox> boxes = notes->layout_boxes();
        const auto mark = std::ranges::find(boxes, "row 0 mark", &App::LayoutBox::name);
        ASSERT_NE(mark, boxes.end()) << size;
        EXPECT_EQ(mark->text, NotesState::YOURS);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    }
}

TEST_F(NotesWindow, DeletingShowsTheNeighbourAndAtLastANewNote) {
    open({{"note-1", "one"}, {"note-2", "two"}, {"note-5", "five"}});
    click_row(1);
    desktop.type("unsaved");
    // Row 1, note-2, goes first and note-1 moves up into its place; deleting that, the last row,
    // shows note-5 above it. With no note left, a blank one opens.
    for (const char* text : {"one", "five", ""}) {
        click_delete();
        EXPECT_EQ(buffer().text(), text);
    }
    // The text typed into note-2 must not bring its file back once the delay has passed. The new
    // blank note is number 1, as the store was empty.
    desktop.skip(Notes::SAVE_DELAY);
    EXPECT_THAT(NoteFiles::all_names(), ElementsAre("note-1"));
}

TEST_F(NotesWindow, ASearchFiltersAtOnceAndOpensTheNewestMatchAtItsEnd) {
    open({{"note-1", "Milk"}, {"note-2", "list\n\nmore MILK"}, {"note-3", "bread"}});
    desktop.type("!");
    desktop.press("ctrl+f");
    desktop.type("milx");
    EXPECT_THAT(listed(), ElementsAre());
    desktop.press("backspace");
    // Matching ignores case and looks through the whole text: in note-2 the word stands on the
    // third line.
    EXPECT_THAT(listed(), ElementsAre("note-2", "note-1"));
    // Typing in the search leaves the open note alone, even though it isn't in the filtered list;
    // Enter opens the first match and saves the edit to note-3 on the way.
    EXPECT_EQ(shown(), "note-3");
    desktop.press("enter");
    EXPECT_EQ(shown(), "note-2");
    EXPECT_EQ(stored("note-3"), "bread!");
    desktop.click(NotesLayout{notes->client_size()}.search().center());
    desktop.press("esc");
    EXPECT_EQ(listed().size(), 3u);
}

TEST_F(NotesWindow, ThePointerSelectsAndTheClipboardMovesText) {
    open({{"note-1", "one two three\nfour five"}});
    desktop.double_click(after("one t", 0));
    EXPECT_EQ(buffer().selected_text(), "two");
    // Three pixels short of a boundary between letters still counts as that boundary, four pixels
    // short as the one before. So the selection starts at "three" and ends after "four", without
    // the space.
    desktop.drag(after("one two ", 0).moved(-3, 0), after("four ", 1).moved(-4, 0));
    desktop.press("ctrl+x");
    // Nothing is selected after the cut, and such a copy must leave the clipboard as it is.
    desktop.press("ctrl+c");
    EXPECT_EQ(Clipboard::text(), "three\nfour");
    desktop.press("home");
    desktop.press("ctrl+v");
    EXPECT_EQ(buffer().text(), "three\nfourone two  five");
    // Undoes the paste alone; the cut before it stays done.
    desktop.press("ctrl+z");
    EXPECT_EQ(buffer().text(), "one two  five");
}

TEST_F(NotesWindow, AMegabyteLineOfBadBytesIsEditedAndKept) {
    // One line of a megabyte without a break, in which each group of four bytes ends in the first
    // two bytes of a three-byte UTF-8 character. These must survive editing unchanged.
    const std::string text = Text::repeat("ab\xE2\x80", MIB / 4);
    open({{"note-1", text}});
    EXPECT_EQ(desktop.pixel({744, 60}), Theme::accent());
    desktop.click({750, 60});
    desktop.type("!");
    desktop.press("ctrl+s");
    // Compared as a truth value, so that a failure does not print two texts of a megabyte each.
    EXPECT_TRUE(stored("note-1") == text + "!");
    desktop.press("home");
    EXPECT_EQ(notes->state().view.scroll_x, 0);
}

} // namespace
