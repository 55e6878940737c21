/*
 * Drives a Code window on a test desktop and checks what the user would meet: text, titles, status
 * line, output, files and pixels. The fixture opens the window, sends chords, typing and pointer
 * moves through the desktop, and reads the results back from the workspace. A run has two halves:
 * start() loads a source and presses F5, and finish() lets the desktop advance until the status no
 * longer tells of a build or run, so output and status are checked after it. The first two tests
 * need no window and work on the layout and the output log alone. Checks that go through many
 * window sizes reuse one window, so state from one size carries into the next.
 */
#include <gmock/gmock.h>

#include "apps/code/code.h"
#include "lib/base/text.h"
#include "lib/desktop/keys_button.h"
#include "lib/desktop/layout_check.h"
#include "lib/live/bindings/bindings.h"
#include "lib/ruby/tessarine.h"
#include "lib/storage/file_store.h"
#include "lib/system/preferences.h"
#include "lib/ui/clipboard.h"
#include "lib/ui/editing/highlighter.h"
#include "tests/support/desktop/accent_inks.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/desktop/told_texts.h"
#include "tests/support/machine/real_alarms.h"
#include "tests/support/pictures/pictures.h"

namespace {

using testing::ElementsAre, testing::HasSubstr, testing::StartsWith;
using Button = CodeToolbar::Button;

// Members are initialised before the constructor's body, so the window is already open when the
// bindings are installed, and both are ready before a test's first line.
class CodeTest : public testing::Test {
protected:
    CodeTest() { Bindings::install(); }

    const CodeWorkspace& workspace() const { return code->workspace(); }
    const TextBuffer& buffer() const { return workspace().buffer(); }
    const std::string& status() const { return workspace().status; }

    // Copies the text of each line and leaves the rest of the line's data behind, so tests can
    // compare a run's output with plain strings.
    std::vector<std::string> output() const {
        std::vector<std::string> texts;
        for (int row = 0; row < workspace().output.lines().size(); ++row)
            texts.push_back(workspace().output.lines()[row].text);
        return texts;
    }

    // Gives the left edge of a column and the top of its line under the current scroll, so ask
    // again after scrolling or resizing. Lines and columns count from 0.
    Point place_of(TextPosition position) const {
        return {workspace().layout().column_x(position.column), workspace().layout().line_band(position.line).top()};
    }

    // Splits at blanks and sends the chords in order: "ctrl+s ctrl+s" is two separate presses.
    // Text for the buffer goes through desktop.type() instead.
    void press(std::string_view chords) {
        for (const std::string& chord : Text::words(chords))
            desktop.press(chord);
    }

    // The button must be shown at the window's present width: shown_rect() gives an empty optional
    // for one that was left out, and this dereferences it unchecked.
    void click(Button button) { desktop.click(CodeToolbar::shown_rect(button, code->width())->center()); }

    // Returns without waiting for the program. The fixed name is why the status lines checked
    // later speak of p.rb.
    void start(std::string_view source) {
        code->load_text("p.rb", source);
        press("f5");
    }

    // A live app's build too.
    void finish() {
        // Any other status counts as the end, a failure or a stop as much as a success, so a test
        // still has to check which one came. A program that sleeps for ever must be stopped before
        // this is called.
        EXPECT_TRUE(desktop.advance_until(
            [&] { return !status().starts_with("Running") && !status().starts_with("Building"); }));
    }

    // Must stay above code, whose initialiser opens the window on it. Members are destroyed in
    // reverse, so the fixture's pointer to the app goes before the desktop does.
    TestDesktop desktop;
    std::shared_ptr<Code> code = desktop.open<Code>();
};

TEST(CodeLayout, SharesOutTheHeight) {
    using enum CodeLayout::Output;
    // A case that names no state is folded. That matters just in the low windows: at height 540
    // the folded and the open pane both get 168 pixels and 7 rows.
    struct Case {
        int height, editor_top, output_h, visible_lines, output_rows;
        CodeLayout::Output shown = FOLDED;
    };
    // A low window folds the pane to its header, and opens it over the editor.
    for (const Case expected : {Case{540, 52, 168, 17, 7}, Case{540, 90, 168, 15, 7, OPEN}, Case{300, 52, 120, 6, 4},
                                Case{299, 52, 84, 8, 2}, Case{189, 52, 30, 5, 0}, Case{189, 52, 137, 1, 5, OPEN},
                                Case{120, 52, 68, 1, 2, OPEN}, Case{80, 90, 0, 1, 0}}) {
        const CodeLayout layout{{780, expected.height}, expected.editor_top, 100, 8, {}, expected.shown};
        EXPECT_EQ(layout.output().height(), expected.output_h) << expected.height;
        EXPECT_EQ(layout.visible_lines(), expected.visible_lines) << expected.height;
        EXPECT_EQ(layout.output_rows(), expected.output_rows) << expected.height;
    }
}

TEST(OutputLog, KeepsTheNewestLinesAndScrollsWithinThem) {
    OutputLog log;
    // Writes 601 lines, the last without a line end. The log keeps LIMIT of them, so a view of ten
    // rows that follows the end starts at LIMIT - 10.
    log.write(Text::repeat("x\n", 600) + "open");
    EXPECT_EQ(log.first_shown(10), OutputLog::LIMIT - 10);
    // Far more than there is to scroll, so the view must stop at the first kept line and not go
    // negative.
    log.scroll(-1000, 10);
    EXPECT_EQ(log.first_shown(10), 0);
    // A new line brings a view that was scrolled away back to the end. The log was already full,
    // so the first shown row is the same number as before.
    log.add("", Theme::TEXT);
    EXPECT_EQ(log.first_shown(10), OutputLog::LIMIT - 10);
}

TEST_F(CodeTest, SavesBeforeItLetsGoOfAText) {
    EXPECT_EQ(code->title(), "Code — hello.rb");
    press("ctrl+a");
    desktop.type("edited");
    EXPECT_EQ(code->title(), "Code — hello.rb •");
    // Opening the very file being edited shows the order: the edit is saved first and then read
    // back. Read first, the file would bring the old text back over "edited".
    code->open_file("hello.rb");
    EXPECT_EQ(buffer().text(), "edited");
    EXPECT_EQ(desktop.last_notice(), "No disk: hello.rb is only in memory");

    // Bytes that are not valid UTF-8, with a CR LF between them, must come back from the editor
    // unchanged. The lone \xC3 at the end is the first byte of a two-byte letter whose second byte
    // is absent.
    desktop.files().write("raw.txt", "\xFF\r\n\xC3");
    code->open_file("raw.txt");
    desktop.type("é");
    // Closing saves the edit without a Ctrl+S.
    desktop.close();
    EXPECT_EQ(desktop.files().read("raw.txt"), "é\xFF\r\n\xC3");
}

TEST_F(CodeTest, AMadeUpNameNeverReplacesAFile) {
    // Without hello.rb a new window has no file to show and makes up a name. The name untitled.rb
    // is taken, so the next free one is untitled2.rb.
    desktop.files().remove("hello.rb");
    desktop.files().write("untitled.rb", "old");
    press("ctrl+n");
    desktop.type("first");

    EXPECT_EQ(desktop.open<Code>()->title(), "Code — untitled2.rb");
    desktop.type("second");
    // The second save must go to the file that the first one made. If it made up a name again,
    // "second" would also land in untitled3.rb, which the first window needs when it closes.
    press("ctrl+s ctrl+s");
    desktop.close();
    // This closes the first window, whose text was never saved. By now untitled2.rb holds the
    // other window's text, so this one moves on to untitled3.rb.
    desktop.close();
    EXPECT_EQ(desktop.files().read("untitled.rb"), "old");
    EXPECT_EQ(desktop.files().read("untitled2.rb"), "second");
    EXPECT_EQ(desktop.files().read("untitled3.rb"), "first");
}

// A program or another window may write the file: without edits the window shows what it holds now, and with edits it
// saves them beside it.
TEST_F(CodeTest, NeverSavesAnOlderTextOverAFileChangedElsewhere) {
    desktop.files().write("hello.rb", "p 1\np 2");
    // The window takes up a change to its file as the desktop advances, not at the write itself,
    // so each change made from outside is followed by a step.
    desktop.advance(1);
    EXPECT_EQ(buffer().text(), "p 1\np 2");
    EXPECT_EQ(code->title(), "Code — hello.rb");

    press("ctrl+end");
    desktop.type("!");
    desktop.files().write("hello.rb", "from a program");
    desktop.advance(1);
    EXPECT_EQ(buffer().text(), "p 1\np 2!") << "an edit is never thrown away";
    press("ctrl+s");
    EXPECT_EQ(desktop.files().read("hello.rb"), "from a program");
    EXPECT_EQ(desktop.files().read("hello-2.rb"), "p 1\np 2!");
    EXPECT_EQ(code->title(), "Code — hello-2.rb");
    EXPECT_THAT(desktop.notices(),
                testing::Contains("hello.rb was changed elsewhere: your version is kept as hello-2.rb"));

    // A removed file is no conflict: the next save writes it again under the same name and makes
    // no further copy.
    desktop.files().remove("hello-2.rb");
    desktop.advance(1);
    EXPECT_EQ(buffer().text(), "p 1\np 2!") << "a removed file stays shown";
    desktop.type("?");
    press("ctrl+s");
    EXPECT_EQ(desktop.files().read("hello-2.rb"), "p 1\np 2!?");
}

TEST_F(CodeTest, KeepsATextThatCameBeforeItsWindow) {
    const auto shared = std::make_shared<Code>();
    // The text arrives while the app has no window yet. Showing it afterwards must not put the
    // usual first file in its place.
    shared->open_shared("gift.rb", "1");
    desktop.show(shared);
    EXPECT_EQ(shared->title(), "Code — gift.rb");
    desktop.close();
    // A shared text that nobody edited is not written to the disk on closing.
    EXPECT_FALSE(desktop.files().exist("gift.rb"));
}

TEST_F(CodeTest, CutsPastesAndUndoes) {
    code->load_text("p.rb", "one two\nthree");
    // Loading a text is not a step that can be undone, so the history starts empty.
    press("ctrl+z");
    EXPECT_EQ(status(), "Nothing to undo");
    // Ctrl+Right stops after "one", and Shift+Down selects from column 3 to column 3 of the next
    // line. Cutting " two\nthr" leaves "oneee", and pasting at the end gives "oneee two\nthr".
    press("ctrl+right shift+down ctrl+x ctrl+end ctrl+v");
    EXPECT_EQ(buffer().text(), "oneee two\nthr");
    // Undoes the paste, then the cut, then redoes the cut, which leaves "oneee".
    press("ctrl+z ctrl+z ctrl+shift+z");
    EXPECT_EQ(buffer().text(), "oneee");
}

TEST_F(CodeTest, FindsAsTheQueryIsTyped) {
    code->load_text("p.rb", "a Abc\nabc ab\nx");
    press("ctrl+f");
    desktop.type("abc");
    // The query is in small letters and finds "Abc", so case is ignored. The "ab" on the second
    // line is too short, which leaves two matches.
    EXPECT_EQ(buffer().selection_range(), (TextRange{{0, 2}, {0, 5}}));
    EXPECT_EQ(workspace().prompt.note(), "2 matches");
    for (const auto& [chord, line] : {std::pair{"enter", 1}, {"f3", 0}, {"shift+enter", 1}, {"shift+f3", 0}}) {
        press(chord);
        EXPECT_EQ(buffer().cursor().line, line) << chord;
    }
    // Keys typed with the prompt open, Tab among them, must not reach the text. A query without a
    // match leaves the last match selected, and opening the prompt again takes its query from that
    // selection: "Abc" as written in the text.
    desktop.type("\td");
    EXPECT_EQ(workspace().prompt.note(), "No match");
    press("esc ctrl+f");
    EXPECT_EQ(workspace().prompt.query(), "Abc");
    EXPECT_FALSE(workspace().document.modified());
}

TEST_F(CodeTest, GoesToALineAndScrollsThere) {
    // 99 line ends make 100 lines, with indices 0 to 99.
    code->load_text("p.rb", std::string(99, '\n'));
    // Typed numbers count from 1, so "12" goes to index 11. A negative number and a letter leave
    // the cursor there, and a number too big for an integer goes to the last line.
    for (const auto& [typed, line] : {std::pair{"12", 11}, {"-3", 11}, {"x", 11}, {"99999999999999999999999", 99}}) {
        press("ctrl+g");
        desktop.type(typed + std::string("\n"));
        EXPECT_EQ(buffer().cursor().line, line) << typed;
        EXPECT_TRUE(workspace().layout().shows_line(line));
    }
    // The cursor is already on the last line, so the view ends with it: index 86 at the top leaves
    // 14 lines, 86 to 99. Two notches of the wheel then go back 6 lines, 3 for each.
    press("pgdn");
    EXPECT_EQ(workspace().scroll.line, 86);
    desktop.wheel({300, 200}, -2);
    EXPECT_EQ(workspace().scroll.line, 80);
}

// While a prompt is open the editor keeps a line in view at every size, inside the window: the match that the prompt
// finds, or the line with the cursor that a line's number moves.
TEST_F(CodeTest, APromptLeavesTheLineItFindsInView) {
    std::string text;
    for (int line = 1; line <= 40; ++line)
        text += line == 30 ? "the needle\n" : "hay\n";
    code->load_text("p.rb", text);
    // Boxes name lines from 1, as the text above counts them. The box must lie whole inside both
    // the editor and the window, since a line that is partly covered is not in view.
    const auto shown = [&](int line) {
        const auto texts = told_texts(*code);
        const auto boxes = code->layout_boxes();
        const auto box = std::ranges::find(boxes, fmt::format("line {}", line), &App::LayoutBox::name);
        return box != boxes.end() && workspace().layout().editor().contains(box->rect) &&
               code->client_rect().contains(box->rect);
    };
    for (const Size size : USERS_SIZES) {
        desktop.resize(size);
        press("ctrl+home ctrl+f");
        desktop.type("needle");
        EXPECT_TRUE(shown(30)) << size << " finding";
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size << " finding";
        press("esc ctrl+g");
        desktop.type("12\n");
        EXPECT_TRUE(shown(12)) << size << " gone to a line";
        // Opening the prompt takes height from the editor, which must not push the line with the
        // cursor out of view.
        press("ctrl+g");
        EXPECT_TRUE(shown(12)) << size << " going to a line";
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size << " going to a line";
        press("esc");
    }
}

TEST_F(CodeTest, SelectsAndOpensWithThePointer) {
    code->load_text("p.rb", "one two\nthree");
    // Column 5 is inside "two", which covers columns 4 to 6.
    desktop.double_click(place_of({0, 5}));
    EXPECT_EQ(buffer().selected_text(), "two");
    // The drag ends above the text, so the selection runs on to the start of the first line.
    // Letting go over the toolbar must press nothing, which the unchanged status shows.
    desktop.drag(place_of({1, 2}), CodeToolbar::button_rect(Button::NEW).center().moved(-250, 0));
    EXPECT_EQ(buffer().selected_text(), "one two\nth");
    EXPECT_EQ(status(), "Press F5 to run");

    // By name 0.txt would come first, but the list puts Ruby files ahead, so its top row opens
    // 1.rb.
    desktop.files().write("0.txt", "");
    desktop.files().write("1.rb", "ruby first");
    click(Button::OPEN);
    desktop.click({200, 60});
    EXPECT_EQ(buffer().text(), "ruby first");
    click(Button::SHARE);
    EXPECT_EQ(desktop.last_notice(), "Share links need Velmar in the browser");
}

// A narrow window leaves out the buttons that would not fit whole rather than cut one at its edge, and makes room for
// the button of keys, which lists theirs. Open, which has no key, is the last button to give way, Run the next: a
// narrower toolbar leaves out what a wider one did and more, from the right. The buttons kept close up in their order.
TEST_F(CodeTest, ANarrowToolbarLeavesOutTheButtonsThatHaveKeys) {
    const struct {
        int width;
        std::vector<Button> shown;
    } CASES[] = {
        {Window::MIN_W, {Button::OPEN}},
        {240, {Button::RUN, Button::OPEN}},
        {260, {Button::RUN, Button::OPEN}},
        {328, {Button::RUN, Button::SAVE, Button::OPEN}},
        {424, {Button::RUN, Button::SAVE, Button::OPEN, Button::NEW}},
        {472, {Button::RUN, Button::SAVE, Button::OPEN, Button::NEW, Button::SHARE}},
    };
    for (const auto& [width, shown] : CASES) {
        desktop.resize({width, 300});
        std::vector<Button> drawn;
        int right = 0;
        // Goes through the buttons from left to right. Each must start beyond the right edge of
        // the one before, so the check fails on an overlap as well as on a wrong order, and the
        // last must leave 16 pixels free.
        for (const Button button : {Button::RUN, Button::SAVE, Button::OPEN, Button::NEW, Button::SHARE})
            if (const auto box = CodeToolbar::shown_rect(button, width)) {
                drawn.push_back(button);
                EXPECT_GT(box->left(), right) << width;
                EXPECT_LE(box->right(), width - 16) << width;
                right = box->right();
            }
        EXPECT_EQ(drawn, shown) << width;
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << width;
    }
    desktop.resize({Window::MIN_W, 300});
    const std::vector<App::LayoutBox> boxes = code->layout_boxes();
    const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
    ASSERT_NE(keys, boxes.end());
    EXPECT_THAT(keys->tip, testing::ElementsAre("F5  run", "Ctrl+S  save", "Ctrl+N  new", "F8  share", "Ctrl+F  find",
                                                "Ctrl+G  go to a line", KeysButton::KEY_LINE));
    // The tip is drawn while the pointer rests on the button, so pixels in the panel's colour are
    // looked for where the layout says it lies.
    desktop.move(keys->rect.center());
    EXPECT_GT(count_pixels(desktop.canvas(), LayoutCheck::tip(*keys, code->client_rect(), boxes).rect, Theme::PANEL),
              0);
    desktop.files().write("1.rb", "ruby first");
    desktop.resize({Window::MIN_W, 300});
    desktop.click(CodeToolbar::shown_rect(Button::OPEN, Window::MIN_W)->center());
    desktop.click({100, 47 + DropList::PAD + 4});
    EXPECT_EQ(buffer().text(), "ruby first");
    desktop.resize({Window::MIN_W, Window::MIN_H});
    // The strip of 16 pixels at the right edge must hold no lettering in the smallest window.
    EXPECT_EQ(count_pixels(desktop.canvas(), Rect::between(Window::MIN_W - 16, 0, Window::MIN_W, 50), Theme::TEXT), 0);
}

// The file list hangs below the Open button inside the window, follows a resize, and goes with the button.
TEST_F(CodeTest, TheFileListStaysBelowItsButtonAndInsideTheWindow) {
    desktop.files().write("1.rb", "ruby first");
    // Looks the list up afresh at each call, as a resize moves it. Empty means that no list is
    // open.
    const auto list = [&]() -> std::optional<Rect> {
        for (const App::LayoutBox& box : code->layout_boxes())
            if (box.name == "file list")
                return box.rect;
        return std::nullopt;
    };
    click(Button::OPEN);
    for (const Size size : {Size{320, 240}, Size{280, Window::MIN_H}, Size{640, 400}}) {
        desktop.resize(size);
        EXPECT_TRUE(list()) << size;
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    }
    desktop.resize({320, 240});
    // Aims at the middle of the list's width, 4 pixels into its first row, from the place it has
    // after the resize.
    desktop.click(list()->origin().moved(list()->width() / 2, DropList::PAD + 4));
    EXPECT_EQ(buffer().text(), "ruby first");

    click(Button::OPEN);
    desktop.resize({Window::MIN_W, Window::MIN_H});
    ASSERT_TRUE(list());
    EXPECT_TRUE(Rect::of({Window::MIN_W, Window::MIN_H}).contains(*list()));
    EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
}

// Ctrl+O opens and closes the list as the Open button does, for a window whose list of keys lies over the button.
TEST_F(CodeTest, CtrlOOpensTheFileList) {
    const auto list_open = [&] {
        // Exactly one, so a list laid out twice would fail too.
        return std::ranges::count(code->layout_boxes(), std::string("file list"), &App::LayoutBox::name) == 1;
    };
    const std::string text = buffer().text();
    desktop.press("ctrl+o");
    EXPECT_TRUE(list_open());
    desktop.press("ctrl+o");
    EXPECT_FALSE(list_open());
    // The chord must not type a letter into the text.
    EXPECT_EQ(buffer().text(), text);
}

// A search that finds nothing says so at every size, and where the prompt has no room for its hint, the list of keys
// writes its keys.
TEST_F(CodeTest, FindingNothingIsToldAtEverySize) {
    code->load_text("p.rb", "puts 'hay'\n");
    press("ctrl+f");
    // Enter asks for the next match where there is none, and the note must stay.
    desktop.type("needle\n");
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {320, 240}, {640, 400}}) {
        desktop.resize(size);
        const auto boxes = code->layout_boxes();
        const auto note = std::ranges::find(boxes, CodePrompt::NOTE, &App::LayoutBox::name);
        ASSERT_NE(note, boxes.end()) << size;
        EXPECT_EQ(note->text, "No match") << size;
        const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        // At a width of 640 the test leaves open whether the list of keys is there.
        if (size.width < 640) {
            ASSERT_NE(keys, boxes.end()) << size;
            EXPECT_THAT(keys->tip, testing::IsSupersetOf({"Enter  next match", "Shift+Enter  previous match"})) << size;
        }
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    }
}

// Every label, name, number, line, prompt text and output line is told as drawn, and fits or is cut by its band.
TEST_F(CodeTest, AtEverySizeEachTextFitsItsBox) {
    code->load_text("a_rather_long_name_for_a_program.rb", "puts 'one'\n" + std::string(120, 'x') + "\nputs 'three'");
    // The steps build on each other: the search starts with the whole text still selected, and Esc
    // closes its prompt before the next one opens.
    const std::pair<const char*, std::vector<const char*>> steps[] = {
        {"fresh", {}},
        {"all selected", {"ctrl+a"}},
        {"finding", {"ctrl+f", "q", "q", "q"}},
        {"going to a line", {"esc", "ctrl+g"}},
    };
    for (const auto& [step, chords] : steps) {
        for (const char* chord : chords)
            desktop.press(chord);
        for (const Size size : USERS_SIZES) {
            desktop.resize(size);
            EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size << " " << step;
        }
    }
    desktop.resize({640, 400});
    desktop.press("esc");
    desktop.press("ctrl+f");
    desktop.type("zz");
    const auto texts = told_texts(*code);
    EXPECT_EQ(texts.at("button 0"), "▶  Run");
    EXPECT_EQ(texts.at("prompt label"), "Find");
    EXPECT_EQ(texts.at("match note"), "No match");
    EXPECT_EQ(texts.at("line 3"), "puts 'three'");
    // The lines are 10, 120 and 12 characters long, and two line ends bring the sum to 144. The
    // cursor stands after the 12 characters of the last line, which is column 13 counted from 1.
    // No query here has a match, so the selection from Ctrl+A is still there.
    EXPECT_EQ(texts.at("position"), "144 selected   Ln 3, Col 13");
    desktop.resize({240, 560});
    // Too narrow for both parts, the position drops the count of selected characters and keeps
    // line and column.
    EXPECT_EQ(told_texts(*code).at("position"), "Ln 3, Col 13");
}

TEST_F(CodeTest, RecoloursTheLinesBelowAnEditAndAnUndo) {
    code->load_text("p.rb", "x\nMMM");
    const auto string_pixels = [&] {
        return count_pixels(desktop.canvas(), workspace().layout().line_band(1), Highlighter::STRING);
    };
    // A quote typed at the very start opens a string that runs on into the next line, so that line
    // must be drawn again although the edit did not touch it.
    desktop.type("\"");
    EXPECT_GT(string_pixels(), 0);
    // The cursor leaves the edited line first, so the undo changes a line other than the one it
    // stands on.
    press("down ctrl+z");
    EXPECT_EQ(string_pixels(), 0);
}

TEST_F(CodeTest, PartialDrawsGiveTheSamePictureAsWholeOnes) {
    // Letters with accents and tails fill a line's height, which would show a partial draw that
    // misses or cuts a row of pixels.
    code->load_text("p.rb", Text::repeat("jÉ(gy, |_|)\n", 50));
    press("down right right");
    code->write("printed");
    // Two blinks hide the cursor and show it again, each by a partial draw, so the picture ends
    // with the cursor in the phase it began with.
    desktop.skip(CursorBlink::BLINK_TICKS);
    desktop.skip(CursorBlink::BLINK_TICKS);
    const Canvas patched = desktop.canvas();
    // The list of keys shown and hidden again, which draws the whole window.
    press("f1 f1");
    EXPECT_EQ(first_difference(patched, desktop.canvas()), "");

    Theme::set_accent(Theme::GREEN);
    desktop.wm().accent_changed();
    desktop.frame();
    EXPECT_GT(count_pixels(desktop.canvas(), CodeToolbar::button_rect(Button::RUN), Theme::GREEN), 0);
}

// Run is written in the window's dark colour on an accent too light for light letters, and in light letters again
// once a running program fades it.
TEST_F(CodeTest, TheRunButtonsLabelStandsOutFromEveryAccent) {
    const Rect box = CodeToolbar::button_rect(Button::RUN);
    EXPECT_THAT(accent_ink_faults(desktop, box), testing::IsEmpty());
    Theme::set_accent(Preferences::ACCENTS[5].color);
    const auto ink_pixels = [&](Color ink) { return count_pixels(desktop.canvas(), box, ink); };
    start("sleep");
    EXPECT_GT(ink_pixels(Theme::TEXT), 0);
    EXPECT_EQ(ink_pixels(Theme::WINDOW), 0);
    // The program sleeps without end, so finish() would wait in vain without this.
    press("ctrl+c");
    finish();
    // The accent belongs to the theme and not to this desktop, so it is put back for what runs
    // afterwards.
    Theme::set_accent(Theme::ACCENT);
}

// Scrolled sideways, every line that goes on to the left shows the same mark beside the gutter, a short line that
// looks empty as much as a long one that shows letters, and an empty line none.
TEST_F(CodeTest, MarksLinesThatGoOnLeftOfASidewaysView) {
    const std::string long_line(200, 'x');
    code->load_text("p.rb", "a\n" + long_line + "\n\n" + long_line);
    // Cuts out the padding between gutter and text for one line and copies it to a canvas of its
    // own, so that the strips of two lines can be compared although they lie at different heights.
    const auto pad_of = [&](int line) {
        const Rect pad = workspace().layout().text_band().left_strip(CodeLayout::TEXT_PAD);
        Canvas copy(pad.width(), CodeLayout::LINE_H);
        copy.blit_part(desktop.canvas(), {0, 0}, pad.moved_to({pad.left(), place_of({line, 0}).y}));
        return copy;
    };
    const auto plain = [&](int line) {
        // Has to equal the editor's background exactly, since a line counts as plain when every
        // pixel of its strip has this colour.
        constexpr Color EDITOR = 0xFF181922;
        const Canvas pad = pad_of(line);
        return count_pixels(pad, pad.bounds(), EDITOR) == pad.w() * pad.h();
    };
    press("ctrl+end");
    ASSERT_GT(workspace().layout().scroll.column, 0);
    EXPECT_FALSE(plain(0));
    EXPECT_EQ(first_difference(pad_of(1), pad_of(0)), "");
    EXPECT_TRUE(plain(2));
}

TEST_F(CodeTest, ShowsHowAProgramEnded) {
    start("print 'a'; puts 'b'\n6 * 7");
    finish();
    // print leaves its line open, so puts goes on in it. The value of the last expression follows
    // as a line of its own.
    EXPECT_THAT(output(), ElementsAre("ab", "=> 42"));
    EXPECT_THAT(status(), StartsWith("Ran p.rb in "));

    start("sleep");
    // Another text takes the editor while the program still runs. The status must go on naming the
    // program that was started, p.rb.
    code->load_text("other.rb", "");
    press("ctrl+c");
    finish();
    EXPECT_THAT(output(), ElementsAre("Interrupt: stopped with Ctrl+C"));
    EXPECT_THAT(status(), StartsWith("Stopped p.rb after "));

    start("sleep");
    // The program's task was started last, so it is the last in the list.
    desktop.sched().kill(desktop.sched().tasks().back()->pid());
    finish();
    EXPECT_THAT(output(), ElementsAre("The program's task was ended."));
}

// Its window closed, the program ends as a process whose terminal hangs up, whatever it rescues, and its end runs.
TEST_F(CodeTest, AProgramWhoseWindowClosesEndsWhateverItRescues) {
    // Counted before the start, so the program has wholly ended when the number is back to this.
    const size_t system_tasks = desktop.sched().tasks().size();
    start("at_exit { Serial.log(\"exit sees #{$!.inspect}\") }\nloop { begin; sleep; rescue Exception; end }");
    // Gives the program time to register its at_exit block and enter the loop before the window
    // goes.
    desktop.advance(5);
    desktop.close();
    EXPECT_TRUE(desktop.advance_until([&] { return desktop.sched().tasks().size() == system_tasks; }));
    EXPECT_TRUE(desktop.machine().logged("exit sees #<SignalException: SIGHUP>"));
}

// The lowest window opens its pane over the editor on a run, and shows there what the program printed as well as the
// run's result.
TEST_F(CodeTest, TheLowestWindowShowsAProgramsOutputWithItsResult) {
    desktop.resize({Window::MIN_W, Window::MIN_H});
    start("puts 6 * 7");
    finish();
    std::vector<std::string> shown;
    for (const App::LayoutBox& box : code->layout_boxes())
        if (box.name.starts_with("output line"))
            shown.push_back(box.text);
    // puts returns nil, so the result's line is "=> nil" below the printed 42.
    EXPECT_THAT(shown, ElementsAre("42", "=> nil"));
    EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
}

// A copy kept aside is told in the pane, which opens for it; the lowest window shows the line that names the copy.
TEST_F(CodeTest, TheLowestWindowShowsWhereTheUsersVersionIsKept) {
    desktop.resize({Window::MIN_W, Window::MIN_H});
    desktop.type("!");
    desktop.files().write("hello.rb", "from a program");
    desktop.advance(1);
    press("ctrl+s");
    std::string shown;
    for (const App::LayoutBox& box : code->layout_boxes())
        if (box.name.starts_with("output line"))
            shown += box.text;
    // The texts of all output lines on show are joined, so this also proves that no other line is
    // in view.
    EXPECT_EQ(shown, "your version is kept as hello-2.rb");
    EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
}

TEST_F(CodeTest, MarksTheLineThatAnErrorNames) {
    const std::pair<std::string_view, std::optional<int>> cases[] = {
        {"raise 'nowhere'", std::nullopt},
        {"raise '(eval):x (eval):0'\n1", 0},
        {"raise '(eval):99999999999999999999999'\n1\n2", 2},
        {"1\nx = )\n3", 1},
    };
    for (const auto& [source, line] : cases) {
        start(source);
        finish();
        EXPECT_EQ(workspace().document.error_line(), line) << source;
    }
    // The cursor goes to the end of the marked line: "x = )" has 5 characters. The edit that
    // follows takes the mark away.
    EXPECT_EQ(buffer().cursor(), (TextPosition{1, 5}));
    press("backspace");
    EXPECT_EQ(workspace().document.error_line(), std::nullopt);
}

TEST_F(CodeTest, ASketchFollowsTheTyping) {
    // 0xFF00000 * 16 is 0xFF000000, opaque black. Adding 255 later gives 0xFF0000FF, the blue that
    // the pixel check expects.
    start("def draw(canvas, time)\n  canvas.clear(0xFF00000 * 16)\nend");
    finish();
    const auto sketch = desktop.wm().windows().front();
    // The sketch opens beside the editor and leaves it in front, so typing still goes to the text.
    EXPECT_EQ(desktop.window().app(), code);
    EXPECT_EQ(desktop.window().frame(), Rect::at(0, 0, 640, desktop.wm().bar_top()));
    EXPECT_GE(sketch->x(), 640);

    press("down end left");
    // Typed just before the closing bracket, this leaves "16 +)", a syntax error.
    desktop.type(" +");
    // The rebuild waits for 40 ticks without typing: after 39 the old status still stands.
    desktop.skip(39);
    EXPECT_THAT(status(), StartsWith("Opened p.rb in "));
    desktop.skip(1);
    EXPECT_TRUE(desktop.advance_until([&] { return status() == "The sketch waits for the error to go"; }));
    EXPECT_THAT(output().front(), StartsWith("line 2: SyntaxError: "));

    desktop.type(" 255");
    desktop.advance(50);
    EXPECT_EQ(status(), "Sketch follows p.rb");
    EXPECT_EQ(sketch->canvas().get(5, 5), 0xFF0000FF);
    // The corrected sketch goes on in its window and opens no second one.
    EXPECT_EQ(desktop.wm().windows().size(), 2u);
}

TEST_F(CodeTest, ShowsALiveAppsLaterFailure) {
    start("class A < App\n  def title = 'Mine'\n  def key(event) = raise('no')\nend");
    finish();
    EXPECT_THAT(output(), ElementsAre("Mine runs in its window. F5 again changes it there."));
    // The live app's window is in front after the run, so this key goes to the app, whose key
    // method raises on index 2 of the source.
    press("x");
    desktop.frame();
    EXPECT_EQ(status(), "Mine failed");
    EXPECT_EQ(workspace().document.error_line(), 2);
}

// A program may press F5 in the editor. The new version reaches the open window before any frame, as it does at the
// user's F5, however long the app's Ruby takes.
TEST_F(CodeTest, AProgramsF5HandsTheAppOverWhole) {
    start("class A < App\n  def title = 'Mine'\nend");
    finish();
    // Keeps hold of the running app object: the new version must change this very object, not open
    // another beside it.
    const auto app = desktop.wm().windows().back()->app();
    ASSERT_EQ(app->title(), "Mine");
    // While $slow is set, asking for the title sleeps, which gives the real alarms time to break
    // in halfway through the handover. With $slow unset it answers at once.
    code->load_text("p.rb", "class A < App\n  def title = ($slow && sleep(0.05); 'Yours')\nend");
    const RealAlarms alarms;
    Tessarine::eval("$slow = true");
    EXPECT_EQ(desktop.frames_inside_program([&] { code->key({Key::F5}); }), 0);
    finish();
    Tessarine::eval("$slow = nil");
    EXPECT_EQ(app->title(), "Yours");
    EXPECT_EQ(desktop.wm().windows().size(), 2u);
}

// F5 builds a live app in a task of its own, which the alarm preempts and Ctrl+C stops, whatever a program made of
// what making its classes calls; a kill there holds up no later build.
TEST_F(CodeTest, BuildsALiveAppInATaskThatIsPreemptedAndStopped) {
    const RealAlarms alarms;
    // Every new class now calls $spin first. It notes the ticker's count in $spun and then keeps
    // busy for 3 seconds without yielding, so other tasks get a turn in that time just by
    // preemption.
    Tessarine::eval("$ticks = 0; Class.prepend(Module.new { def inherited(k) = ($spin && $spin.(); super) }); "
                    "$spin = -> { started = Process.clock_gettime(Process::CLOCK_MONOTONIC); $spun = $ticks; "
                    "loop { break if Process.clock_gettime(Process::CLOCK_MONOTONIC) > started + 3 } }");
    const Pid ticker =
        desktop.sched().run_interpreted("ticker", [] { Tessarine::eval("loop { $ticks += 1; Fiber.yield }"); }, {});
    // True once the ticker has had more than 20 turns since the build began to spin. While $spun
    // is nil the hook has not run yet.
    const auto ticker_ran = [] { return Tessarine::eval("!!$spun && $ticks > $spun + 20").inspect() == "true"; };
    Tessarine::eval("$spun = nil");
    start("class A < App\n  def title = 'Mine'\nend");
    EXPECT_TRUE(desktop.advance_until(ticker_ran));
    press("ctrl+c");
    finish();
    EXPECT_THAT(output(), ElementsAre("Interrupt: stopped with Ctrl+C"));
    EXPECT_THAT(status(), StartsWith("Failed p.rb in "));

    // Cleared before each build, as the mark left by the last one would make the wait end before
    // this build has reached its hook.
    Tessarine::eval("$spun = nil");
    press("f5");
    EXPECT_TRUE(desktop.advance_until(ticker_ran));
    // Kills the build's task, the newest, while it is inside the hook.
    desktop.sched().kill(desktop.sched().tasks().back()->pid());
    finish();
    EXPECT_THAT(output(), ElementsAre("The build's task was ended."));

    // With $spin nil the hook, which stays in place, just passes on to super, so this build shows
    // that the kill left nothing held.
    Tessarine::eval("$spin = $spun = nil");
    press("f5");
    finish();
    EXPECT_THAT(output(), ElementsAre("Mine runs in its window. F5 again changes it there."));
    // The ticker loops for ever and has to be ended by hand.
    desktop.sched().kill(ticker);
}

} // namespace
