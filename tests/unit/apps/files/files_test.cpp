/*
 * Drives the Files window as a user does, with keys, clicks, resizes and ticks, and checks the
 * lists, layouts, notices and pixels that come of it. The fixture builds a desktop, a store on a
 * memory disk and a window, and a FilesLayout of 820 by 480 tells the tests where to click. Some
 * tests change the store directly and then poll, as the window learns of such changes from its
 * ticks. RecentFiles is reached through static calls and FakeEditor's record is static, so the
 * fixture empties the first, and a test that must see a fresh opening clears the second.
 */
#include <gmock/gmock.h>

#include "apps/files/files.h"
#include "apps/files/recent_files.h"
#include "lib/base/text.h"
#include "lib/gfx/paint_file.h"
#include "lib/ui/clipboard.h"
#include "tests/support/desktop/accent_inks.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/disk/memory_disk.h"

namespace {

using namespace std::string_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::Field;
using testing::IsEmpty;
using testing::SizeIs;

TEST(FileCatalog, KindsAndSizesInWords) {
    // The last extension decides and its case counts, so a.rb.txt is text and x.RB a plain file. A
    // name without a dot is text. A leading dot still starts an extension here: .rb is Ruby
    // source, and .hidden is a plain file because that extension is not known.
    const std::pair<const char*, const char*> kinds[] = {
        {".rb", "Ruby source"}, {"x.RB", "File"},    {"a.rb.txt", "Text"},  {"README.md", "Text"},
        {"note-3", "Text"},     {".hidden", "File"}, {"a.paint", "Picture"}};
    for (const auto& [name, kind] : kinds)
        EXPECT_EQ(FileKind::of(name).name, kind) << name;
    // The unit is chosen before rounding: one byte less than a MIB is still counted in KB and
    // rounds up to 1024.0. MB is the largest unit, and 2 GIB needs the 64-bit type.
    const std::pair<int64_t, const char*> sizes[] = {{1023, "1023 B"},       {1076, "1.1 KB"}, {1280, "1.2 KB"},
                                                     {MIB - 1, "1024.0 KB"}, {MIB, "1.0 MB"},  {2 * GIB, "2048.0 MB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(FileCatalog::human_size(bytes), text);
}

TEST(FilesLayout, PartsGoAsTheWindowShrinks) {
    // With the preview wanted, the 636 pixels right of the side bar are halved: the list runs from
    // 184 to 502 and the preview from 502 to 820. Both end at 450, which leaves 30 pixels below
    // them.
    const FilesLayout full({820, 480}, true);
    EXPECT_EQ(full.filters.rect(5), Rect::at(10, 264, 164, 34));
    EXPECT_EQ(full.tools.rect(3), Rect::at(452, 14, 76, 32));
    EXPECT_EQ(full.search, Rect::at(604, 14, 200, 32));
    EXPECT_EQ(full.list, Rect::at(184, 88, 318, 362));
    EXPECT_EQ(full.preview, Rect::at(502, 60, 318, 390));
    EXPECT_EQ(full.delete_dialog("a.txt").button_rect(1), Rect::at(464, 268, 96, 34));
    // Each pair stands on either side of the one pixel where a part goes: the preview needs a
    // width of 491 even when asked for, the search box one of 472, and the status line a height of
    // 220.
    EXPECT_TRUE(FilesLayout({491, 220}, true).preview && !FilesLayout({490, 220}, true).preview);
    EXPECT_TRUE(FilesLayout({472, 220}, true).search && !FilesLayout({471, 220}, true).search);
    EXPECT_TRUE(FilesLayout({472, 220}, true).status && !FilesLayout({472, 219}, true).status);
}

// Stands in for the editor that Ruby files open in; the fixture registers it under the name
// "Code".
struct FakeEditor : App {
    void open_file(const std::string& name) override { opened_file = name; }

    // Static because the desktop creates the app itself and a test has no handle on that instance.
    static inline std::string opened_file;
};

// A window on a disk that holds a.txt (10 bytes), b.rb (10) and c.dat (5).
struct FilesWindow : testing::Test {
    FilesWindow() {
        Velmar::install(
            {.wm = &desktop.wm(), .sched = &desktop.sched(), .files = &store, .wallpapers = &Velmar::wallpapers()});
        // The tests compare whole lists of names, so the store and the recent files are emptied
        // before the three known files go in. The window opens last and finds them there.
        for (const std::string& name : store.names())
            store.remove(name);
        while (!RecentFiles::names().empty())
            RecentFiles::forget(RecentFiles::names().front());
        store.write("a.txt", "aaaaaaaaaa");
        store.write("b.rb", "bbbbbbbbbb");
        store.write("c.dat", "ccccc");
        window = desktop.open<Files>();
    }

    const std::vector<std::string>& listed() const { return window->browser().list().names(); }
    // An empty selection reads as "(none)", so a comparison fails with a clear text instead of
    // throwing.
    std::string selected() const { return window->browser().list().selected_file().value_or("(none)"); }
    const FilePreview& preview() const { return window->browser().preview(); }
    // Lets enough ticks pass for the window to look at the store again.
    void poll() { desktop.skip(Files::POLL_TICKS); }
    void choose_filter(int index) { desktop.click(layout.filters.rect(index).center()); }
    Point tool(FilesTool which) const { return layout.tools.rect(ordinal(which)).center(); }
    // A point 10 pixels below the top of a row. It holds for a list that is not scrolled, in a
    // window of the fixture's size.
    Point row(int index) const { return layout.list.origin().moved(100, 10 + index * FilesLayout::ROW_H); }
    // The typed name replaces the old one whole, and the line break accepts it.
    void rename_to(const std::string& name) {
        desktop.press("f2");
        desktop.type(name + "\n");
    }

    TestDesktop desktop{{.apps = {Apps::entry<FakeEditor>("Code")}}};
    // Declared ahead of the store, whose initializer already uses it; members are built in the
    // order they are declared.
    std::shared_ptr<MemoryDisk> disk = std::make_shared<MemoryDisk>();
    FileStore store{VelmarFS(disk)};
    std::shared_ptr<Files> window;
    const FilesLayout layout{{820, 480}, false};
};

TEST_F(FilesWindow, SortingFilteringAndSearchingKeepTheSelectedFile) {
    const Point size_title = layout.titles.right_strip(20).center();
    // The first click puts the largest first, the second the smallest. The names of equal sizes
    // turn round as well: b.rb comes before a.txt, then after it.
    desktop.click(size_title);
    EXPECT_THAT(listed(), ElementsAre("b.rb", "a.txt", "c.dat"));
    desktop.click(size_title);
    EXPECT_THAT(listed(), ElementsAre("c.dat", "a.txt", "b.rb"));
    EXPECT_EQ(selected(), "a.txt");

    // The search takes no notice of case: T picks a.txt and c.dat, which stay in the order of
    // size.
    desktop.type("T");
    desktop.press("down");
    EXPECT_THAT(listed(), ElementsAre("c.dat", "a.txt"));
    choose_filter(5);
    EXPECT_THAT(listed(), ElementsAre("c.dat"));
    // Filter 2 and the search for T have no file in common, as b.rb holds no t. The list is empty
    // and the keys must find nothing to act on, until the closing esc ends the search and b.rb
    // shows, neither renamed nor deleted.
    choose_filter(2);
    for (const char* key : {"f2", "delete", "ctrl+d", "space", "enter", "pgdn", "esc"})
        desktop.press(key);
    EXPECT_THAT(listed(), ElementsAre("b.rb"));
    EXPECT_THAT(desktop.notices(), IsEmpty());
}

// Tab shows each place of the side bar in turn, and Shift+Tab goes back, round the ends.
TEST_F(FilesWindow, TabStepsThroughThePlaces) {
    const int places = count_of(FileCatalog::FILTERS);
    for (int step = 1; step <= places; ++step) {
        desktop.press("tab");
        // The window starts at place 0, so the first Tab leads to 1, and the remainder turns the
        // last step back to 0.
        EXPECT_EQ(window->browser().list().filter(), step % places);
    }
    desktop.press("shift+tab");
    EXPECT_EQ(window->browser().list().filter(), places - 1);
    desktop.press("tab");
    EXPECT_THAT(listed(), ElementsAre("a.txt", "b.rb", "c.dat"));
}

TEST_F(FilesWindow, NothingIsDrawnOverAnythingElseAtAnySize) {
    desktop.click(row(0));
    // Narrow windows whose list of keys lies over the side bar, and a low one whose second row is out of sight.
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{640, 638}, Size{1280, 638},
                            Size{Window::MIN_W, 150}, Size{215, 200}, Size{Window::MIN_W, 560}, Size{300, 135}}) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size.width << "x" << size.height;
    }
}

// The New button is written in the window's dark colour on an accent too light for light letters.
TEST_F(FilesWindow, TheNewButtonsLabelStandsOutFromEveryAccent) {
    // Taken 3 pixels in, so that the button's edge is not judged along with its letters.
    EXPECT_THAT(accent_ink_faults(desktop, layout.tools.rect(ordinal(FilesTool::NEW)).inset(3)), IsEmpty());
}

// In a small window every filter stays in reach, the tools that would not show whole, or with a label of little more
// than its ellipsis, are left out from the end for the button that lists their keys, and a narrow list gives the names
// the room of the sizes.
TEST_F(FilesWindow, ASmallWindowKeepsEveryFilterAndOnlyWholeTools) {
    const struct {
        Size client;
        int tools;
        bool sizes;
    } CASES[] = {{{Window::MIN_W, Window::MIN_H}, 1, false},
                 {{260, 180}, 2, true},
                 {{320, 240}, 3, true},
                 {{800, 140}, 4, true},
                 {{240, 560}, 1, true}};
    for (const auto& [client, tools, sizes] : CASES) {
        SCOPED_TRACE(testing::Message() << client);
        desktop.resize(client);
        // Takes the preview's state from the window, because an open preview changes the layout
        // that is drawn.
        const FilesLayout shown{client, window->browser().preview().is_open()};
        EXPECT_EQ(shown.tools.count(), tools);
        // The button that lists the keys is there exactly when a tool had to go.
        EXPECT_EQ(shown.keys.has_value(), tools < count_of(FilesLayout::TOOL_LABELS));
        EXPECT_EQ(shown.sizes_shown, sizes);
        EXPECT_TRUE(shown.toolbar.contains(shown.tools.bounds()));
        EXPECT_THAT(desktop.layout_faults(), IsEmpty());
        desktop.click(shown.filters.rect(5).center());
        EXPECT_EQ(window->browser().list().filter(), 5);
        // Back to the first filter, so that in the next size the click on filter 5 has something
        // to change.
        desktop.click(shown.filters.rect(0).center());
    }
}

// A window too narrow for the search box beside the tools lists its key, and gives it the tools' place while a name is
// typed or Ctrl+F is pressed, and for as long as what was typed picks the files.
TEST_F(FilesWindow, SearchWorksAtEverySize) {
    for (const Size size :
         {Size{Window::MIN_W, Window::MIN_H}, Size{260, 180}, Size{320, 240}, Size{240, 560}, Size{480, 320}}) {
        SCOPED_TRACE(testing::Message() << size);
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), IsEmpty());
        desktop.type("b");
        EXPECT_THAT(listed(), ElementsAre("b.rb"));
        const App& app = *window;
        // Kept in a variable because the iterator found below points into it.
        const auto boxes = app.layout_boxes();
        const auto search = std::ranges::find(boxes, "search", &App::LayoutBox::name);
        ASSERT_NE(search, boxes.end());
        EXPECT_FALSE(search->rect.empty());
        const Rect inside = search->rect.inset(4);
        // The letters typed cover part of the field, so more than half of it in the field's colour
        // is enough to show that the box is drawn there.
        EXPECT_GT(count_pixels(desktop.canvas(), inside, Theme::FIELD), inside.area() / 2)
            << "drawn where it is told, in the tools' place";
        EXPECT_THAT(desktop.layout_faults(), IsEmpty());
        desktop.press("enter");
        EXPECT_THAT(desktop.layout_faults(), IsEmpty());
        desktop.press("esc");
        desktop.press("esc");
        // All three files are listed again, so Ctrl+F below starts without an earlier search, as
        // does the next size.
        EXPECT_THAT(listed(), SizeIs(3));
        desktop.press("ctrl+f");
        desktop.type("c.");
        EXPECT_THAT(listed(), ElementsAre("c.dat"));
        desktop.press("esc");
        desktop.press("esc");
    }
    // The window still has the last size of the loop, 480 by 320, when its list of keys is asked
    // for.
    EXPECT_THAT(static_cast<const App&>(*window).functions(), Contains(Field(&App::Function::key, "ctrl+f")));
}

TEST_F(FilesWindow, NewFilesAndCopiesGetFreeNamesAndAreRevealed) {
    // Filter 1 shows the recent files. The fixture forgot them all, so the list starts empty and
    // the two names below are those made here.
    choose_filter(1);
    desktop.press("ctrl+n");
    desktop.press("esc");
    desktop.click(tool(FilesTool::NEW));
    desktop.click(row(1));
    EXPECT_THAT(listed(), ElementsAre("untitled-2.txt", "untitled.txt"));
    // Row 1 held untitled.txt, and the copy's suffix goes before the extension.
    desktop.press("ctrl+d");
    EXPECT_EQ(desktop.last_notice(), "Copied to untitled-copy.txt");
    EXPECT_EQ(selected(), "untitled-copy.txt");

    // The first copy takes -copy, so the second needs a number. Only the last extension is kept at
    // the end, as in a.b-copy-2.c, and a leading dot does not start one: .profile gets its suffix
    // after the whole name.
    for (const auto& [name, second_copy] : {std::pair{"a.b.c", "a.b-copy-2.c"}, {".profile", ".profile-copy-2"}}) {
        store.write(name, "text");
        FileCatalog::duplicate(name);
        EXPECT_EQ(FileCatalog::duplicate(name), second_copy);
        EXPECT_EQ(store.read(second_copy), "text");
    }
}

TEST_F(FilesWindow, ARefusedRenameChangesNothing) {
    // Blanks alone count as no name, b.rb is taken, and 49 bytes are one more than the disk keeps.
    for (const std::string& name : {"  "s, "b.rb"s, std::string(49, 'x')})
        rename_to(name);
    EXPECT_THAT(desktop.notices(), ElementsAre("A file needs a name", "b.rb already exists",
                                               "The disk cannot keep this name: at most 48 bytes"));
    EXPECT_THAT(store.names(), ElementsAre("a.txt", "b.rb", "c.dat"));

    // The longest name allowed. A second store on the same disk reads it back after the flush,
    // which shows that the rename reached the disk and not just the first store's memory.
    rename_to(std::string(48, 'x'));
    store.flush();
    EXPECT_EQ(FileStore(VelmarFS(disk)).read(std::string(48, 'x')), "aaaaaaaaaa");
}

TEST_F(FilesWindow, ARenameTakesNoSlashAndTheSelectionAndPreviewFollowIt) {
    // Both ways in drop the slash. Typing gives " z", the paste adds "pq " from the first line of
    // the clipboard, and trimming the ends leaves "zpq".
    Clipboard::set_text("p/q \nsecond line");
    desktop.press("space");
    desktop.press("f2");
    desktop.type(" z/");
    desktop.press("ctrl+v");
    desktop.press("enter");
    EXPECT_THAT(store.names(), ElementsAre("b.rb", "c.dat", "zpq"));
    EXPECT_EQ(selected(), "zpq");
    EXPECT_EQ(preview().name(), "zpq");
}

TEST_F(FilesWindow, APressOnAnotherRowDuringARenameTakesTheFileThatWasUnderThePointer) {
    FakeEditor::opened_file.clear();
    desktop.press("f2");
    desktop.type("z.txt");
    // The press first accepts the new name, which sorts the list anew as b.rb, c.dat, z.txt. Row 1
    // now holds c.dat, yet both presses must count for b.rb, which was there when the pointer went
    // down.
    desktop.double_click(row(1));
    EXPECT_THAT(listed(), ElementsAre("b.rb", "c.dat", "z.txt"));
    EXPECT_EQ(selected(), "b.rb");
    EXPECT_EQ(FakeEditor::opened_file, "b.rb");
}

TEST_F(FilesWindow, AnActionWhoseFileHasGoneTouchesNoOther) {
    // The file goes while its question or its name field is open, once without the window knowing
    // and once after a poll. Enter must then neither delete nor rename a neighbour that took its
    // place in the list.
    for (const bool noticed : {false, true}) {
        for (const char* start : {"delete", "f2"}) {
            store.write("a.txt", "");
            window->open_file("a.txt");
            desktop.press(start);
            desktop.type("new");
            store.remove("a.txt");
            if (noticed)
                poll();
            desktop.press("enter");
            EXPECT_THAT(store.names(), ElementsAre("b.rb", "c.dat")) << start << noticed;
            // Whatever enter brought to the front, the keys of the next round have to reach this
            // window.
            desktop.wm().focus(window->window());
        }
    }
    // No poll here: the window still has b.rb selected, and the copy must not fall on c.dat
    // instead.
    store.remove("b.rb");
    desktop.press("ctrl+d");
    EXPECT_THAT(store.names(), ElementsAre("c.dat"));
    EXPECT_THAT(desktop.notices(), IsEmpty());
}

TEST_F(FilesWindow, DeletingTakesAWholeClickAndAConfirmation) {
    desktop.click(row(1));
    // Pressed on one tool and let go on another, which is no click on either.
    desktop.drag(tool(FilesTool::DUPLICATE), tool(FilesTool::DELETE));
    EXPECT_FALSE(window->browser().deleting());
    const Dialog dialog = layout.delete_dialog("b.rb");
    // Button 0 keeps the file and button 1 deletes it, so the second round still finds three.
    for (const Rect button : {dialog.button_rect(0), dialog.button_rect(1)}) {
        EXPECT_EQ(listed().size(), 3u);
        desktop.click(tool(FilesTool::DELETE));
        // The open question keeps this click from the list. If it got through, a.txt would be
        // selected and deleted in place of b.rb.
        desktop.click(row(0));
        desktop.click(button.center());
    }
    EXPECT_EQ(desktop.last_notice(), "Deleted b.rb");
    EXPECT_EQ(selected(), "c.dat");
}

// In a window narrower or lower than the question, it narrows to fit inside, and both its buttons are whole and work.
TEST_F(FilesWindow, TheDeleteQuestionFitsASmallWindow) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{260, 180}, Size{240, 560}, Size{320, 240}}) {
        SCOPED_TRACE(testing::Message() << size);
        desktop.resize(size);
        desktop.press("delete");
        const Dialog dialog = FilesLayout(size, false).delete_dialog(selected());
        EXPECT_TRUE(Rect::of(size).contains(dialog.box()));
        EXPECT_THAT(desktop.layout_faults(), IsEmpty());
        desktop.click(dialog.button_rect(0).center());
        EXPECT_FALSE(window->browser().deleting());
        desktop.press("delete");
        // The question stays open while the window widens and returns, so it must be placed anew
        // and end where the dialog worked out above has its buttons.
        desktop.resize({size.width + 40, size.height});
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), IsEmpty());
        desktop.click(dialog.button_rect(1).center());
        EXPECT_FALSE(window->browser().deleting());
    }
    EXPECT_THAT(listed(), IsEmpty());
}

// What the layout tells of the list is what is drawn: the titles with the arrow of the order, the rows and the thumb.
TEST_F(FilesWindow, TellsTheListAsItIsDrawn) {
    for (int index = 0; index < 12; ++index)
        store.write(fmt::format("n{:02}.txt", index), "n");
    poll();
    const auto told = [&](std::string_view name) {
        const std::vector<App::LayoutBox> boxes = static_cast<const App&>(*window).layout_boxes();
        const auto found = std::ranges::find(boxes, name, &App::LayoutBox::name);
        // An unknown name gives an empty box, so the comparison fails without reading past the
        // end. The box is a copy and outlives the vector.
        return found == boxes.end() ? App::LayoutBox{} : *found;
    };
    EXPECT_EQ(told("name title").text, "Name ▲");
    EXPECT_EQ(told("name 0").text, "a.txt");
    desktop.click(told("name title").rect.center());
    EXPECT_EQ(told("name title").text, "Name ▼");
    // The selected a.txt is the last row now, and the list has scrolled to it.
    EXPECT_EQ(told("name 14").text, "a.txt");
    // The thumb has left the top of its track, which shows that the list is scrolled.
    EXPECT_GT(told("scrollbar").rect.top(), layout.list.top() + 4);
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
}

TEST_F(FilesWindow, OpeningGoesToTheAppOrThePreviewAndIsRemembered) {
    desktop.press("enter");
    EXPECT_EQ(preview().name(), "a.txt");
    desktop.double_click(row(1));
    EXPECT_EQ(FakeEditor::opened_file, "b.rb");
    EXPECT_THAT(RecentFiles::names(), ElementsAre("b.rb", "a.txt"));
    // With b.rb and a.txt already there, LIMIT - 1 more names make one too many, and a.txt, the
    // oldest, drops out. The numbers name no file on the disk, so the filter lists b.rb alone.
    for (int number = 1; number < RecentFiles::LIMIT; ++number)
        RecentFiles::remember(std::to_string(number));
    EXPECT_THAT(FileCatalog::names(FileCatalog::FILTERS[1], "", {}), ElementsAre("b.rb"));
}

TEST_F(FilesWindow, ThePreviewScrollsWithinItsTextAndFollowsItsFile) {
    store.write("a.txt", Text::repeat("row\n", 100));
    desktop.press("space");
    desktop.wheel({700, 200}, 100);
    // 14 rows fit, so the 100 rows scroll to 86 at most, and a page up leads to 72.
    EXPECT_EQ(preview().first_row(), 86);
    desktop.press("pgup");
    EXPECT_EQ(preview().first_row(), 72);
    // Again 400 bytes, so the size does not give the change away. The 50 rows allow a first row of
    // 36 at most, and the preview has to come back from 72.
    store.write("a.txt", Text::repeat("seven..\n", 50));
    poll();
    EXPECT_EQ(preview().first_row(), 36);
    store.remove("a.txt");
    poll();
    EXPECT_FALSE(preview().is_open());
}

TEST_F(FilesWindow, APictureIsShrunkToFitButNeverEnlarged) {
    // The scale keeps the proportions: 640 by 380 becomes 270 by 160, and 2000 rows cut to 282
    // leave 14 of the 100 columns. The three places share the centre of the preview, x = 661.
    const std::pair<Size, Rect> cases[] = {{{640, 380}, Rect::at(526, 144, 270, 160)},
                                           {{100, 50}, Rect::at(611, 144, 100, 50)},
                                           {{100, 2000}, Rect::at(654, 144, 14, 282)}};
    for (const auto& [size, place] : cases) {
        store.write("p.paint", PaintFile::encode(Canvas(size, Theme::GREEN)));
        window->open_file("p.paint");
        desktop.press("enter");
        poll();
        // The first count shows that the place is filled, the second that no green lies outside
        // it.
        EXPECT_EQ(count_pixels(desktop.canvas(), place, Theme::GREEN), place.area());
        EXPECT_EQ(count_pixels(desktop.canvas(), desktop.canvas().bounds(), Theme::GREEN), place.area());
    }
}

TEST_F(FilesWindow, TakesBadBytesAndAMegabyteLine) {
    const std::string name = "\xFF\xC3É.paint";
    // Four bytes, repeated to make one MIB without a line break. Each piece ends in a character
    // cut short, so the preview meets broken text throughout.
    store.write(name, Text::repeat("ab\xE2\x80", MIB / 4));
    // The small é finds the capital É, even behind two bytes that are not valid text.
    EXPECT_THAT(FileCatalog::names(FileCatalog::FILTERS[0], "é", {}), ElementsAre(name));
    window->open_file(name);
    // In the name field, end and backspace take off the last letter, which leaves .pain as the
    // extension. The copy must then carry the bad bytes of the name and the whole megabyte.
    for (const char* key : {"space", "pgdn", "f2", "end", "backspace", "enter", "ctrl+d"})
        desktop.press(key);
    EXPECT_EQ(FileCatalog::size_of("\xFF\xC3É-copy.pain"), MIB);
}

} // namespace
