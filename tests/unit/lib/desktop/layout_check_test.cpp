#include <gmock/gmock.h>

#include "lib/desktop/layout_check.h"
#include "lib/desktop/window.h"
#include "lib/ui/ui.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

using Box = App::LayoutBox;
using enum Box::Kind;
using testing::ElementsAre, testing::HasSubstr, testing::IsEmpty;

struct Case {
    const char* what;
    std::vector<Box> boxes;
    // A piece of the one fault, or nothing for a layout without one.
    const char* fault;
};

// Boxes on a blank canvas of 200 x 100 with a stroke across its top left corner.
std::vector<Case> cases() {
    const int save = Gfx::text_width("Save"), line = Gfx::line_height();
    const Rect button = Rect::at(10, 10, save + 16, 30), beside = button.moved(button.width(), 0);
    const Rect label = button.inset(8, 0).top_strip(line), list = Rect::at(10, 40, 120, 50);
    return {
        {"a control and one that touches it", {{CONTROL, "Save", button, "Save"}, {CONTROL, "Open", beside}}, nullptr},
        {"a control left out", {{CONTROL, "Save", button.with_width(0)}, {CONTROL, "Open", button}}, nullptr},
        {"a text drawn in a box of no height", {{TEXT, "status", label.with_height(0), "Ready"}}, "is empty"},
        {"a box past the edge", {{CONTROL, "Save", button.moved(180, 0)}}, "the edge cuts"},
        {"a label wider than its control", {{CONTROL, "Save", button.with_width(save - 1), "Save"}}, "1 px too narrow"},
        {"a text lower than its font", {{TEXT, "status", button.with_height(line - 2), "Ready"}}, "2 px too low"},
        {"a text cut with an ellipsis",
         {{TEXT, "status", label, UI::ellipsis("Saved everything", label.width())}},
         nullptr},
        {"a text cut to the ellipsis alone", {{TEXT, "status", label, "…"}}, "nothing of its text but the ellipsis"},
        {"a text that its place clips",
         {{TEXT, "title", label.with_width(4), "Save", Gfx::UI, Box::Cut::CLIPPED}},
         nullptr},
        {"two controls over one another",
         {{CONTROL, "Save", button}, {TEXT, "Open", button.moved(10, 10)}},
         "overlaps control"},
        {"a label in its button",
         {{CONTROL, "Save", button}, {.kind = TEXT, .name = "label", .rect = label, .text = "Save", .owner = "Save"}},
         nullptr},
        {"a label out of its button",
         {{CONTROL, "Save", button},
          {.kind = TEXT, .name = "label", .rect = label.moved(0, 30), .text = "Save", .owner = "Save"}},
         "sticks out of control"},
        {"a band with something in it", {{BAND, "picture", Rect::at(0, 0, 20, 20)}}, nullptr},
        {"a blank band", {{BAND, "picture", Rect::at(100, 50, 20, 20)}}, "nothing is drawn"},
        {"a popup below its control, over a text",
         {{CONTROL, "Open", button},
          {TEXT, "notes", list},
          {.kind = POPUP, .name = "list", .rect = list, .owner = "Open"}},
         nullptr},
        {"a popup whose control is left out",
         {{.kind = POPUP, .name = "list", .rect = list, .owner = "Open"}},
         "is not shown"},
        {"a dialog with its own controls, away from the window's",
         {{CONTROL, "Open", button},
          {TEXT, "notes", list.moved(130, 0).with_width(60)},
          {POPUP, "dialog", list},
          {.kind = CONTROL, .name = "OK", .rect = list.inset(10), .owner = "dialog"}},
         nullptr},
        {"a control of the window over a dialog",
         {{CONTROL, "Open", button.moved(0, 25)}, {POPUP, "dialog", list}},
         "shows through popup"},
        {"a drop-down's rows over the window's text",
         {{CONTROL, "Open", button},
          {TEXT, "notes", list},
          {.kind = POPUP, .name = "list", .rect = list, .owner = "Open"},
          {.kind = CONTROL, .name = "row", .rect = list.inset(6), .owner = "list"}},
         nullptr},
        {"two rows of a drop-down over one another",
         {{CONTROL, "Open", button},
          {.kind = POPUP, .name = "list", .rect = list, .owner = "Open"},
          {.kind = CONTROL, .name = "row 0", .rect = list.inset(6), .owner = "list"},
          {.kind = CONTROL, .name = "row 1", .rect = list.inset(6).moved(0, 4).with_height(30), .owner = "list"}},
         "overlaps control"},
        {"a popup whose control is not there",
         {{.kind = POPUP, .name = "list", .rect = list, .owner = "Save"}},
         "is not shown"},
        {"a popup beside its control, a reach away",
         {{CONTROL, "Open", button},
          {.kind = POPUP, .name = "list", .rect = list.moved(button.right() + 8 - list.left(), -30), .owner = "Open"}},
         nullptr},
        {"a popup off a corner of its control",
         {{CONTROL, "Open", button},
          {.kind = POPUP, .name = "list", .rect = list.moved(button.right() + 1 - list.left(), 0), .owner = "Open"}},
         "stands away from"},
        {"a popup far below its control",
         {{CONTROL, "Open", button}, {.kind = POPUP, .name = "list", .rect = list.moved(0, 9), .owner = "Open"}},
         "stands away from"},
        {"a popup over its control",
         {{CONTROL, "Open", button}, {.kind = POPUP, .name = "list", .rect = list.moved(0, -1), .owner = "Open"}},
         "lies over"},
        {"a board that its room shows whole",
         {{.kind = BAND, .name = "board", .rect = Rect::at(0, 0, 20, 20), .whole = Rect::at(0, 0, 20, 20)},
          {CONTROL, "New", Rect::at(20, 0, 40, 20)}},
         nullptr},
        {"a board cut by a header over it",
         {{.kind = BAND, .name = "board", .rect = Rect::at(0, 4, 20, 16), .whole = Rect::at(0, 0, 20, 20)},
          {CONTROL, "New", Rect::at(0, 0, 40, 4)}},
         "control 0 0 40 4 New cuts band"},
        {"a board that the edge cuts",
         {{.kind = BAND, .name = "board", .rect = Rect::at(0, 0, 20, 20), .whole = Rect::at(-10, 0, 40, 20)}},
         "the edge cuts band"},
        {"a popup past the edge",
         {{CONTROL, "Open", button}, {.kind = POPUP, .name = "list", .rect = list.with_height(61), .owner = "Open"}},
         "the edge cuts popup"},
    };
}

TEST(LayoutCheck, FindsEachFaultOnceAndPassesWhatIsRight) {
    Canvas drawn(Size{200, 100});
    drawn.fill(Rect::at(0, 5, 20, 2), Theme::TEXT);
    for (const Case& example : cases()) {
        const std::vector<std::string> faults = LayoutCheck::faults(example.boxes, drawn);
        if (example.fault)
            EXPECT_THAT(faults, ElementsAre(HasSubstr(example.fault))) << example.what;
        else
            EXPECT_THAT(faults, IsEmpty()) << example.what;
    }
}

// Each function needs one of its controls inside the window with its whole label, or its key written there, unless a
// dialog holds the window.
TEST(LayoutCheck, FindsAFunctionOutOfReach) {
    using Function = App::Function;
    const Rect button = Rect::at(10, 10, 60, 30), hint = Rect::at(10, 50, 180, 20);
    const auto keys = [&](const char* text) {
        return Box{.kind = TEXT, .name = "hint", .rect = hint, .text = text, .writes = Box::Writes::KEYS};
    };
    const struct {
        const char* what;
        std::vector<Box> boxes;
        Function function;
        bool reached;
    } CASES[] = {
        {"a control shown", {{CONTROL, "Open", button, "Open"}}, {"open", {"Open"}}, true},
        {"a key written nowhere", {}, {"save", {"Save"}, "ctrl+s"}, false},
        {"a key written in a hint", {keys("F5 run  Ctrl+S save")}, {"save", {"Save"}, "ctrl+s"}, true},
        {"a key that a hint names only in a longer word",
         {keys("Ctrl+Shift save")},
         {"save", {"Save"}, "ctrl+s"},
         false},
        {"a key where its hint is cut off",
         {{.kind = TEXT,
           .name = "hint",
           .rect = hint.with_width(40),
           .text = "F5 run  Ctrl+S save",
           .cut = Box::Cut::CLIPPED,
           .writes = Box::Writes::KEYS}},
         {"save", {"Save"}, "ctrl+s"},
         false},
        {"a key written beside a control left out",
         {{CONTROL, "Delete", button.with_width(0)}, keys("Del delete")},
         {"delete", {"Delete"}, "delete"},
         true},
        {"a digit key that only a count shows", {{TEXT, "count", hint, "1"}}, {"a small dig", {"Small"}, "1"}, false},
        {"a digit key in a hint", {keys("1 2 3 the size of the dig")}, {"a small dig", {"Small"}, "1"}, true},
        {"the plus key, written nowhere", {keys("F5 run  Esc clear")}, {"add", {"plus"}, "+"}, false},
        {"the plus key in a hint", {keys("Esc clear  + add")}, {"add", {"plus"}, "+"}, true},
        {"the plus key with a modifier", {keys("Ctrl++ zoom in")}, {"zoom in", {"zoom"}, "ctrl++"}, true},
        {"a key that its hint has only without the modifier", {keys("+ add")}, {"zoom in", {"zoom"}, "ctrl++"}, false},
        {"a key listed in the tip of a control",
         {{.kind = CONTROL, .name = "keys", .rect = button, .text = "Keys", .tip = {"F5  run", "Ctrl+S  save"}}},
         {"save", {"Save"}, "ctrl+s"},
         true},
        {"a key listed in the tip of a control that is cut",
         {{.kind = CONTROL, .name = "keys", .rect = button, .text = "Ke…", .tip = {"Ctrl+S  save"}}},
         {"save", {"Save"}, "ctrl+s"},
         false},
        {"output with nowhere to go", {{BAND, "output", Rect()}}, {"see the output", {"output"}}, false},
        {"no control and no key", {}, {"open", {"Open"}}, false},
        {"a control left out", {{CONTROL, "Open", button.with_width(0)}}, {"open", {"Open"}}, false},
        {"a control whose label is cut", {{CONTROL, "Open", button, "Op…"}}, {"open", {"Open"}}, false},
        {"a control that brings its own back",
         {{CONTROL, "history button", button, "☰"}},
         {"AC", {"AC"}, "esc", "history button"},
         true},
        {"one of its controls shown",
         {{CONTROL, "swatch 1", button}},
         {"choose a colour", {"swatch 0", "swatch 1"}},
         true},
        {"a dialog over the window",
         {{POPUP, "dialog", Rect::at(20, 20, 100, 60)},
          {.kind = CONTROL, .name = "OK", .rect = Rect::at(30, 40, 40, 30), .owner = "dialog"}},
         {"open", {"Open"}},
         true},
    };
    const Canvas drawn(Size{200, 100});
    for (const auto& [what, boxes, function, reached] : CASES) {
        const std::vector<std::string> faults = LayoutCheck::faults(boxes, drawn, std::span(&function, 1));
        if (reached)
            EXPECT_THAT(faults, IsEmpty()) << what;
        else
            EXPECT_THAT(faults, ElementsAre(HasSubstr(function.name + " is out of reach"))) << what;
    }
    // A list of keys that the window cannot show whole beside its button hides the button, its lines cut to the window.
    const Box crowded{.kind = CONTROL, .name = "keys", .rect = button, .text = "Keys", .tip = {80, "Ctrl+S  save"}};
    EXPECT_THAT(LayoutCheck::faults(std::span(&crowded, 1), drawn),
                ElementsAre(HasSubstr("the tip of control 10 10 60 30 keys \"Keys\" covers it")));
}

// A list of keys stands below its button, above it, or beside it, wherever it covers nothing of the button; where it
// fits the window only over the button, the check says so.
TEST(LayoutCheck, PutsATipWhereItCoversNothingOfItsControl) {
    const Canvas drawn(Size{200, 100});
    const struct {
        const char* what;
        Rect button;
        int lines;
        Rect room_of_tip; // which holds the whole tip
        const char* fault;
    } CASES[] = {
        {"room below", Rect::at(10, 10, 60, 30), 2, Rect::between(0, 44, 200, 100), nullptr},
        {"room above only", Rect::at(10, 60, 60, 30), 2, Rect::between(0, 0, 200, 56), nullptr},
        {"room left only", Rect::at(150, 10, 40, 30), 5, Rect::between(0, 0, 146, 100), nullptr},
        {"room right only", Rect::at(10, 10, 40, 30), 5, Rect::between(54, 0, 200, 100), nullptr},
        {"room over the button only", Rect::at(70, 30, 60, 40), 6, Rect::of({200, 100}), "covers it"},
    };
    for (const auto& [what, button, lines, room_of_tip, fault] : CASES) {
        const Box keys{
            .kind = CONTROL, .name = "keys", .rect = button, .text = "Keys", .tip = {size_t(lines), "Ctrl+S  save"}};
        const Rect tip = LayoutCheck::tip(keys, drawn.bounds()).rect;
        EXPECT_TRUE(room_of_tip.contains(tip)) << what << ": " << tip;
        if (fault)
            EXPECT_THAT(LayoutCheck::faults(std::span(&keys, 1), drawn), ElementsAre(HasSubstr(fault))) << what;
        else
            EXPECT_THAT(LayoutCheck::faults(std::span(&keys, 1), drawn), IsEmpty()) << what;
    }
}

// Of the sides where it fits in as few columns, a list of keys takes the one where it hides no other control: above
// its button when a button stands below it, as the play button of a narrow player does.
TEST(LayoutCheck, PutsATipWhereItCoversNoOtherControl) {
    const Rect room = Rect::of({200, 200}), button = Rect::at(10, 80, 60, 30);
    const std::vector<Box> boxes{
        {.kind = CONTROL, .name = "keys", .rect = button, .text = "Keys", .tip = {2, "Ctrl+S  save"}},
        {.kind = CONTROL, .name = "play", .rect = Rect::at(10, 120, 60, 30), .text = "Play"},
        {.kind = BAND, .name = "spectrum", .rect = Rect::at(0, 0, 200, 76)}};
    EXPECT_TRUE(Rect::between(0, 114, 200, 200).contains(LayoutCheck::tip(boxes[0], room).rect));
    const Rect tip = LayoutCheck::tip(boxes[0], room, boxes).rect;
    EXPECT_TRUE(Rect::between(0, 0, 200, 76).contains(tip)) << tip;
}

// A key whose function the window lists must show what it did somewhere: in its control, or in a line that says it.
// Where neither is drawn, as in a player too small for its order chip and the line under its title, the key seems to
// do nothing.
TEST(LayoutCheck, FindsAKeyWhoseResultIsDrawnNowhere) {
    const Canvas drawn(Size{200, 100});
    const App::Function repeat{.name = "repeat", .controls = {"order"}, .key = "r", .shows = {"order", "settings"}};
    const Box keys{.kind = CONTROL, .name = "keys", .rect = Rect::at(150, 10, 40, 20), .text = "Keys"};
    const Box hint{.kind = TEXT,
                   .name = "hint",
                   .rect = Rect::at(10, 10, 100, 20),
                   .text = "R repeat",
                   .font = Gfx::SMALL,
                   .writes = Box::Writes::KEYS};
    const struct {
        const char* what;
        std::vector<Box> boxes;
        bool shown;
    } CASES[] = {
        {"the chip", {{CONTROL, "order", Rect::at(10, 40, 60, 20)}}, true},
        {"a line that says it", {hint, {TEXT, "settings", Rect::at(10, 40, 100, 20), "Repeat one"}}, true},
        {"a line past the edge", {hint, {TEXT, "settings", Rect::at(150, 90, 100, 20), "Repeat one"}}, false},
        {"its key alone", {hint, keys}, false},
    };
    for (const auto& [what, boxes, shown] : CASES) {
        const std::vector<std::string> faults = LayoutCheck::faults(boxes, drawn, std::span(&repeat, 1));
        const auto drawn_nowhere = testing::Contains(HasSubstr("what repeat does is drawn nowhere in the window"));
        if (shown)
            EXPECT_THAT(faults, testing::Not(drawn_nowhere)) << what;
        else
            EXPECT_THAT(faults, drawn_nowhere) << what;
    }
}

// In the smallest window a list of keys keeps clear of the resize grip in its corner; where its lines are wider than
// the window, they end in an ellipsis after their keys. Shown, it is drawn whole, or the check says what cut it.
TEST(LayoutCheck, KeepsAListOfKeysClearOfTheGripAndInsideTheWindow) {
    const Size client{Window::MIN_W, Window::MIN_H};
    const std::string wide = "← →  previous song, next song, and one more song after it";
    Box keys{.kind = CONTROL, .name = "keys", .rect = Rect::at(80, 4, 40, 20), .text = "Keys", .tip = {5, wide}};
    const LayoutCheck::Tip tip = LayoutCheck::tip(keys, Rect::of(client));
    EXPECT_TRUE(Rect::of(client).contains(tip.rect)) << tip.rect;
    EXPECT_FALSE(LayoutCheck::grip_over(tip, client)) << tip.rect;
    EXPECT_FALSE(tip.rect.intersects(keys.rect)) << tip.rect;
    ASSERT_EQ(tip.texts.size(), 5u);
    for (const std::string& text : tip.texts) {
        EXPECT_TRUE(text.starts_with("← →  p") && text.ends_with(UI::ELLIPSIS)) << text;
        EXPECT_LE(Gfx::text_width(text, Gfx::SMALL), tip.rect.width() - 2 * LayoutCheck::TIP_PAD) << text;
    }

    keys.tip_shown = true;
    Canvas drawn(client);
    drawn.fill(tip.rect, Theme::BORDER);
    drawn.fill(tip.rect.inset(1), Theme::PANEL);
    EXPECT_THAT(LayoutCheck::faults(std::span(&keys, 1), drawn), IsEmpty());
    // As a clip that was meant for another part of the window cuts it.
    drawn.fill(tip.rect.right_strip(10), Theme::WINDOW);
    EXPECT_THAT(LayoutCheck::faults(std::span(&keys, 1), drawn),
                ElementsAre(HasSubstr("is cut or drawn over: its frame does not show whole")));
}

// An open list of keys that lies over the only control of a function within reach writes its key, or the key of
// another function that the control serves too.
TEST(LayoutCheck, FindsAListOfKeysOverAControlWhoseKeyItDoesNotWrite) {
    using Function = App::Function;
    const Canvas drawn(Size{200, 100});
    // A button as wide as the window: its list can only stand below it, over the first two controls.
    const auto keys = [](std::vector<std::string> lines) {
        return Box{.kind = CONTROL, .name = "keys", .rect = Rect::at(10, 10, 180, 20), .text = "Keys", .tip = lines};
    };
    const std::vector<Box> controls{{CONTROL, "Clear", Rect::at(14, 40, 30, 20)},
                                    {CONTROL, "filter 1", Rect::at(50, 40, 20, 20)},
                                    {CONTROL, "Clear too", Rect::at(150, 40, 40, 20)}};
    const struct {
        const char* what;
        std::vector<std::string> lines;
        std::vector<Function> functions;
        const char* fault;
    } CASES[] = {
        {"a control with no key",
         {"Ctrl+S  save"},
         {{"clear", {"Clear"}}},
         "covers the control of clear, which has no key"},
        {"a key that the list leaves out",
         {"Ctrl+S  save"},
         {{"clear", {"Clear"}, "ctrl+delete"}},
         "covers the control of clear, but does not write its key Ctrl+Del"},
        {"a key that the list writes", {"Ctrl+Del  clear"}, {{"clear", {"Clear"}, "ctrl+delete"}}, nullptr},
        {"a function with a control beside the list", {"Ctrl+S  save"}, {{"clear", {"Clear", "Clear too"}}}, nullptr},
        {"a place that the key of every place reaches",
         {"Tab  another place"},
         {{"show Recent", {"filter 1"}}, {"another place", {"filter 0", "filter 1"}, "tab"}},
         nullptr},
        {"a row of places whose key the list leaves out",
         {"Ctrl+S  save"},
         {{"another place", {"filter 0", "filter 1"}, "tab"}},
         "covers the control of another place, but does not write its key Tab"},
    };
    for (const auto& [what, lines, functions, fault] : CASES) {
        std::vector<Box> boxes = controls;
        boxes.push_back(keys(lines));
        const Rect tip = LayoutCheck::tip(boxes.back(), drawn.bounds(), boxes).rect;
        ASSERT_TRUE(tip.contains(boxes[0].rect) && tip.contains(boxes[1].rect) && !tip.intersects(boxes[2].rect))
            << what << ": " << tip;
        const std::vector<std::string> faults = LayoutCheck::faults(boxes, drawn, functions);
        if (fault)
            EXPECT_THAT(faults, ElementsAre(HasSubstr(fault))) << what;
        else
            EXPECT_THAT(faults, IsEmpty()) << what;
    }
}

TEST(LayoutCheck, WritesEachKeyAsTheWindowDoes) {
    for (const auto& [key, written] : {std::pair{"ctrl+s", "Ctrl+S"},
                                       {"delete", "Del"},
                                       {"shift+f5", "Shift+F5"},
                                       {"n", "N"},
                                       {"+", "+"},
                                       {"ctrl++", "Ctrl++"},
                                       {"ctrl+shift+-", "Ctrl+Shift+-"}})
        EXPECT_EQ(LayoutCheck::written_key(key), written) << key;
}

// An app whose buttons do what it tells nobody: the check can see none of them out of reach.
struct Untold : App {
    std::vector<LayoutBox> layout_boxes() const override {
        return {{LayoutBox::Kind::CONTROL, "New", Rect::at(10, 10, 60, 30), "New"}};
    }
};

struct Told : Untold {
    std::vector<Function> functions() const override { return {{"a new game", {"New"}, "n"}}; }
};

TEST(LayoutCheck, FailsAnAppWithControlsThatTellsNoFunctions) {
    TestDesktop desktop;
    desktop.wm().open(std::make_shared<Untold>());
    EXPECT_THAT(desktop.layout_faults(),
                ElementsAre("the app tells none of its functions, but its layout has 1 control"));
    desktop.close();
    desktop.wm().open(std::make_shared<Told>());
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
}

// An app of the smallest size with one box near the bottom right corner of its client area, where the grip lies.
struct Cornered : App {
    std::vector<LayoutBox> layout_boxes() const override { return {box}; }
    std::vector<Function> functions() const override {
        if (box.kind != LayoutBox::Kind::CONTROL)
            return {};
        return {{"go", {"Go"}, "g"}};
    }

    LayoutBox box;
};

// The grip covers a part of the corner and takes the presses there: no control and no text that must be read lies
// under it.
TEST(LayoutCheck, FindsWhatLiesUnderTheGrip) {
    const Rect corner = Rect::at(Window::MIN_W - 60, Window::MIN_H - 30, 60, 30);
    const struct {
        const char* what;
        LayoutBox box;
        const char* fault;
    } CASES[] = {
        {"a control in the corner", {CONTROL, "Go", corner, "Go"}, "the resize grip is drawn over control"},
        {"a control clear of the grip", {CONTROL, "Go", corner.moved(-12, 0), "Go"}, nullptr},
        {"a control above the grip", {CONTROL, "Go", corner.moved(0, -12), "Go"}, nullptr},
        {"a text in the corner", {TEXT, "status", corner, "Ready", Gfx::SMALL}, "the resize grip is drawn over text"},
        {"a text that its place clips", {TEXT, "row", corner, "Ready", Gfx::SMALL, Box::Cut::CLIPPED}, nullptr},
    };
    for (const auto& [what, box, fault] : CASES) {
        TestDesktop desktop;
        auto app = std::make_shared<Cornered>();
        app->box = box;
        desktop.wm().open(app);
        desktop.resize({Window::MIN_W, Window::MIN_H});
        const std::vector<std::string> faults = desktop.layout_faults();
        if (fault)
            EXPECT_THAT(faults, ElementsAre(HasSubstr(fault))) << what;
        else
            EXPECT_THAT(faults, IsEmpty()) << what;
    }
    // A row scrolled out of sight has no height, and lies under nothing.
    TestDesktop desktop;
    auto app = std::make_shared<Cornered>();
    app->box = {CONTROL, "row 1", Rect::at(0, Window::MIN_H - 4, Window::MIN_W, 0)};
    desktop.wm().open(app);
    desktop.resize({Window::MIN_W, Window::MIN_H});
    EXPECT_THAT(desktop.layout_faults(), testing::Not(testing::Contains(HasSubstr("grip"))));
}

// A list as wide as the room and as low as it, below its control, would have its frame's corner under the grip: it
// stands where it keeps clear, its lines cut where they must be.
TEST(LayoutCheck, KeepsATipClearOfTheGrip) {
    const Rect room = Rect::of({Window::MIN_W, Window::MIN_H});
    std::string line = "F  ";
    while (Gfx::text_width(line, Gfx::SMALL) + 2 * LayoutCheck::TIP_PAD < room.width() - 8)
        line += "x";
    const Box control{
        .kind = CONTROL, .name = "keys", .rect = Rect::at(0, 0, 40, 20), .tip = std::vector<std::string>(5, line)};
    const LayoutCheck::Tip tip = LayoutCheck::tip(control, room, std::span(&control, 1));
    EXPECT_TRUE(room.contains(tip.rect)) << tip.rect;
    EXPECT_FALSE(tip.rect.intersects(Window::grip_mark_in(room.size()))) << tip.rect;
    EXPECT_FALSE(tip.rect.intersects(control.rect)) << tip.rect;
}

// An app that draws a stroke in its one band, once for each canvas: the canvas keeps the last picture.
struct Banded : App {
    void draw(Canvas& canvas) override {
        if (std::exchange(drawn, true))
            return;
        canvas.clear(Theme::WINDOW);
        canvas.fill(Rect::at(20, 20, 30, 2), Theme::TEXT);
    }
    void resized(Size) override { drawn = false; }
    std::vector<LayoutBox> layout_boxes() const override {
        return {{LayoutBox::Kind::BAND, "picture", client_rect().inset(10)}};
    }

    bool drawn = false;
};

// Before a window has drawn, and after a resize that it has yet to draw, the check has it draw first, on its own
// canvas, and the frame still draws it for the screen.
TEST(LayoutCheck, JudgesAWindowAsItsAppDrawsIt) {
    TestDesktop desktop;
    desktop.wm().open(std::make_shared<Banded>());
    EXPECT_EQ(desktop.window().draws(), 0);
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
    EXPECT_TRUE(desktop.window().dirty());
    desktop.frame();
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
    desktop.window().resize({300, 200});
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
    desktop.frame();
    EXPECT_THAT(desktop.layout_faults(), IsEmpty());
    EXPECT_FALSE(desktop.window().dirty());
}

} // namespace
