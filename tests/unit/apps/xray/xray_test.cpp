/*
 * Drives the X-ray app with blobs written from a small invented program, and its parts on their
 * own: the layout, the listing, the map and the map's picture. XrayTest opens the app on a test
 * desktop, sends keys, clicks and wheel turns, and reads the result from the browser, the map or
 * the canvas. The browser holds three panes, classes, members and listing, where a choice in one
 * decides what the next shows, and the m key switches between them and the map. XrayMapTest and
 * the plain tests need no desktop and check exact coordinates, zooms and colors.
 */
#include <list>
#include <set>

#include <gmock/gmock.h>

#include "apps/xray/data/xray_pack.h"
#include "apps/xray/xray.h"
#include "lib/desktop/keys_button.h"
#include "lib/ruby/scheduling.h"
#include "lib/ui/editing/highlighter.h"
#include "lib/ui/ui.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/desktop/told_texts.h"
#include "tests/support/xray/xray_blobs.h"
#include "tools/xray/writer/class_blob.h"
#include "tools/xray/writer/map_blob.h"

namespace {

using enum XrayPane;
using Kind = XrayListing::Kind;
using Result = XrayMap::Result;
using testing::ElementsAre, testing::FieldsAre;

// Forty small classes, then Raster with three methods, then a class nested in it.
ImageDescription sample_image() {
    // Sorted by name, C10 to C49 take places 0 to 39, Raster 40 and Raster::Row 41, which makes 42
    // rows; the tests on scrolling and paging count on this.
    ImageDescription image;
    for (int number = 10; number < 50; ++number) {
        const std::string name = fmt::format("C{}", number);
        // Odd classes have one byte of code and even ones none, so sorting by size meets long runs
        // of ties.
        image.classes[name] = {.place = {fmt::format("lib/f{}/f.h", number % 3), number},
                               .methods = {{.name = "f", .place = {"lib/f0/f.h"}, .code_bytes = number % 2}}};
        image.calls[{name, "Raster"}] = number % 12;
    }
    const std::vector<std::string> long_code(100, "7\t  nop");
    // The second method is larger than the first, so the two sort orders differ. The long code of
    // the first makes its listing scroll, and the second is the one without types.
    image.classes["Raster"] = {
        .place = {"lib/gfx/raster.h", 9},
        .methods = {{"plot", "(int) -> void", {"lib/gfx/raster.h", 7}, 6, "// Why.\nreturn;", 20, false, long_code},
                    {"self.make", "(untyped) -> untyped", {"lib/gfx/raster.h", 9}, 9, "make", 300},
                    {"w", "() -> int", {"lib/gfx/raster.h", 12}, 12, "w", 0, true}}};
    image.classes["Raster::Row"] = {.place = {"lib/gfx/raster.h", 20}};
    return image;
}

const std::string CLASS_BLOB = write_class_blob(sample_image()), MAP_BLOB = write_map_blob(sample_image());

class XrayTest : public testing::Test {
protected:
    // The subjects live in a list because its elements stay at their address when a later open()
    // adds another. The list is declared before the desktop and so is destroyed after it.
    void open(std::string_view classes = CLASS_BLOB, std::string_view map = MAP_BLOB) {
        xray = desktop.open<Xray>(subjects.emplace_back(XrayData(classes), GraphMapData(map)));
    }
    void press(std::initializer_list<std::string_view> chords) {
        for (const std::string_view chord : chords)
            desktop.press(chord);
    }
    const XrayBrowser& browser() { return xray->browser(); }
    XrayPane focus() { return browser().layout().focus; }
    // Gives the class alone when no method is chosen, otherwise both names with a space between.
    std::string chosen() {
        const XrayMethod* method = browser().chosen_method();
        return browser().chosen_class().name + (method ? " " + method->name : "");
    }
    int pixels(Rect area, Color color) { return count_pixels(desktop.canvas(), area, color); }
    // Draws the expected window afresh and compares it whole, so that anything else left on the
    // canvas counts as a difference too.
    void expect_no_data_text() {
        Canvas expected(xray->client_size(), Theme::WINDOW);
        expected.text_center(expected.bounds(), "This kernel was built without the X-ray data.", Theme::DIM);
        EXPECT_EQ(first_difference(desktop.canvas(), expected), "");
    }

    std::list<Xray::Subject> subjects;
    TestDesktop desktop;
    std::shared_ptr<Xray> xray;
};

TEST_F(XrayTest, StartsOnRastersFirstMethodAndMovesThroughThePanes) {
    open();
    EXPECT_EQ(chosen(), "Raster plot");
    EXPECT_EQ(focus(), MEMBERS);
    EXPECT_GT(pixels(browser().layout().listing(), Highlighter::KEYWORD), 0);
    EXPECT_GT(pixels(browser().layout().listing(), Highlighter::COMMENT), 0);
    // The classes end at 201, the rows start at 44 and are 24 high. Row 0 of the members stands
    // for the class itself, so row 2 is self.make, the untyped method.
    EXPECT_EQ(desktop.pixel({201 + 9, 44 + 2 * 24 + 12}), XrayListing::UNTYPED_COLOR);

    press({"right", "enter", "pgdn"});
    // The listing shows 25 rows, and a page moves one less, so one row stays in view as a guide.
    EXPECT_EQ(browser().listing_scroll(), 24);
    press({"end"});
    EXPECT_EQ(browser().listing_scroll(), browser().listing().size() - 25);
    // Tab goes round from the last pane to the first, whereas left, pressed next in the first
    // pane, stays there.
    press({"tab", "end"});
    EXPECT_EQ(chosen(), "Raster::Row");
    EXPECT_EQ(browser().class_list().scroll(), 42 - 22);
    press({"left", "home", "pgdn"});
    // The class list shows 22 rows, so a page from C10 moves 21 places, to C31.
    EXPECT_EQ(chosen(), "C31");
    press({"shift+tab"});
    EXPECT_EQ(focus(), LISTING);
}

TEST_F(XrayTest, SortingKeepsTheChoiceAndTheOrderOfTies) {
    open();
    desktop.click(browser().layout().sort_button().center());
    EXPECT_EQ(chosen(), "Raster plot");
    // Raster has the most code and comes first, so the list scrolls to the top to keep the choice
    // in view.
    EXPECT_EQ(browser().class_list().scroll(), 0);
    EXPECT_EQ(browser().method_at(1)->name, "self.make");
    // C11 and C13 both have one byte and keep their order by name; C12 has none and comes later.
    EXPECT_EQ(browser().class_at(1).name + browser().class_at(2).name, "C11C13");
    press({"s"});
    EXPECT_EQ(browser().class_list().pick(), 40);
    // The method plot is again the first below the row of the class itself.
    EXPECT_EQ(browser().member_list().pick(), 1);
}

TEST_F(XrayTest, TheWheelScrollsAndAPressChooses) {
    open();
    desktop.wheel({50, 200}, -2);
    EXPECT_EQ(chosen(), "Raster plot");
    // The press hits row 1 of the view. C24 is at place 14, so the wheel has left the list
    // scrolled by 13 without touching the choice.
    desktop.click({50, 44 + 24});
    EXPECT_EQ(chosen(), "C24");
    // This point lies in the members pane below its two rows for C24, so the press moves the focus
    // and chooses nothing.
    desktop.click({300, 400});
    EXPECT_EQ(chosen(), "C24");
    EXPECT_EQ(focus(), MEMBERS);
    desktop.click({300, 44 + 24});
    EXPECT_EQ(chosen(), "C24 f");
}

TEST_F(XrayTest, ANarrowWindowShowsOnePaneAndRefitsTheListing) {
    open();
    press({"right", "pgdn"});
    // One pixel less than the 520 from which the three panes stand side by side. The listing is
    // wrapped anew for its new width, and the old scroll position would no longer mean the same
    // row.
    desktop.resize({519, 300});
    EXPECT_EQ(browser().listing_scroll(), 0);
    EXPECT_EQ(pixels(Rect::at(0, 44, 519, 1), UI::FOCUS), 519);
    // A step down, then away from the listing and back, also ends at its top.
    press({"down", "left", "right"});
    EXPECT_EQ(browser().listing_scroll(), 0);
}

// In a pane too low for the line of facts under the listing's title, the line is left out rather than cut by the
// status strip.
TEST_F(XrayTest, KeepsItsTextsWholeAtEverySize) {
    open();
    press({"right", "right"});
    // The widths 293 and 519 are each one below a limit of the layout: the sort button fits from
    // 294 on, and the three panes from 520 on.
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {293, 140}, {519, 400}, {1060, 600}, {1280, 700}}) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
        press({"m"});
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size << " with the map";
        press({"m"});
    }
    desktop.resize({Window::MIN_W, Window::MIN_H});
    EXPECT_EQ(focus(), LISTING);
    // The line of facts belongs in rows 78 to 93, and DIM is the color of its letters, so a count
    // of zero shows that it was left out.
    EXPECT_EQ(pixels(Rect::between(0, 78, Window::MIN_W, 94), Theme::DIM), 0);
    desktop.resize({Window::MIN_W, 140});
    EXPECT_GT(pixels(Rect::between(0, 78, Window::MIN_W, 94), Theme::DIM), 0);
}

// Each text of the strips, the rows, the listing's title and facts, the listing's rows in view and the map's panels is
// told as drawn, so that the layout check measures it, with each pane in front and with the map, at the sizes users
// give the window. The selected node's label moves out from under the map's panels.
TEST_F(XrayTest, TellsEachTextAsDrawnInEveryPane) {
    open();
    for (const Size size : USERS_SIZES) {
        desktop.resize(size);
        // Three tabs go once round the panes, so each size begins with the focus where the one
        // before did.
        for (const std::string_view pane : {"class", "member", "listing"}) {
            EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size << " in the " << pane << " pane";
            press({"tab"});
        }
        press({"m"});
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size << " with the map";
        press({"m"});
    }
    desktop.resize({1060, 600});
    auto told = told_texts(*xray);
    EXPECT_EQ(told["title"], "Raster#plot");
    EXPECT_EQ(told["map"], "Map");
    EXPECT_EQ(told["facts"], "20 bytes of x86-64 machine code   •   lib/gfx/raster.h, line 7");
    EXPECT_EQ(told["heading 0"], "Signature, as declared");
    EXPECT_EQ(told["code 6"], "return;");
    // The map's panels and the selected node's label, which stands clear of them.
    press({"m"});
    told = told_texts(*xray);
    EXPECT_EQ(told["selected"], "Raster");
    EXPECT_EQ(told["label"], "Raster");
    EXPECT_EQ(told["zoom"], fmt::format("zoom {}%  click a node", xray->map().camera().zoom()));
}

TEST_F(XrayTest, ANestedClassGoesToTheMapAndBack) {
    open();
    // A name is matched in its exact case, and an empty one matches nothing. A refused call must
    // not open the map either.
    EXPECT_FALSE(xray->focus_class_map("raster") || xray->focus_class_map("") || xray->map_mode());
    EXPECT_TRUE(xray->focus_class_map("Raster::Row"));
    EXPECT_EQ(xray->map().selected_label(), "Raster::Row");
    EXPECT_GT(xray->map().camera().zoom(), 100);
    // While the map is open, s does not reach the lists behind it, so their order is still by name
    // afterwards.
    press({"s", "m"});
    EXPECT_EQ(browser().order(), XrayList::Order::NAME);

    // Projects the node through the camera as it stands at the moment of the call, so it has to
    // come after whatever moves the view. The label must exist, as the result of the search is
    // used unchecked.
    const auto click_node = [&](std::string_view label) {
        const auto& node = *std::ranges::find(subjects.back().map.nodes(), label, &GraphMapNode::label);
        desktop.click(xray->map().camera().project({node.x, node.y}));
    };
    press({"home"});
    desktop.click(browser().layout().map_button().center());
    press({"home"});
    // This node stands for a file, which Enter cannot open, so the map stays. The node of a class
    // leads back to the lists with that class chosen.
    click_node("raster.h");
    press({"enter"});
    EXPECT_TRUE(xray->map_mode());
    click_node("Raster::Row");
    press({"enter"});
    EXPECT_FALSE(xray->map_mode());
    EXPECT_EQ(chosen(), "Raster::Row");
}

TEST_F(XrayTest, EitherBlobCanBeMissing) {
    open(CLASS_BLOB, "");
    press({"m"});
    // Without a map the call still succeeds, but the app stays with the lists.
    EXPECT_TRUE(xray->focus_class_map("C12"));
    EXPECT_FALSE(xray->map_mode());

    open("", MAP_BLOB);
    press({"down", "s"});
    desktop.click({50, 50});
    expect_no_data_text();
    press({"m"});
    EXPECT_TRUE(xray->map_mode());
}

// The map's pictures are made only while the desktop keeps its room beside them: else the map says so, and the app
// goes on, drawing them once memory allows.
TEST_F(XrayTest, TheMapWaitsForTheMemoryOfItsPictures) {
    open();
    HW::MemoryStats& memory = desktop.machine().memory;
    const int64_t used = memory.used_bytes;
    // Leaves 2 MiB less the desktop's own reserve free. This has to happen before the map is first
    // drawn, since that is when its pictures are made.
    memory.used_bytes = memory.total_bytes - 2 * MIB + static_cast<int64_t>(Tessarine::Scheduling::reserve_bytes());
    press({"m"});
    ASSERT_TRUE(xray->map_mode());
    // A copy, so that the frames drawn later do not change it.
    const Canvas waiting = desktop.canvas();

    memory.used_bytes = used;
    press({"home"});
    EXPECT_TRUE(xray->window_is_open());
    EXPECT_NE(first_difference(waiting, desktop.canvas()), "");
    // The note's letters, where the map now is.
    EXPECT_GT(count_pixels(waiting, waiting.bounds(), Theme::DIM), pixels(desktop.canvas().bounds(), Theme::DIM));
}

TEST_F(XrayTest, ADamagedChunkShowsTheNoDataText) {
    const std::string listing = XrayPack::pack("M\tf\t()\t0\t0\ta.h\t1\t1\t0\t99\t0\t0");
    // Both lengths have a valid index, so the trouble shows only when the class is opened. The
    // whole chunk unpacks, but its method claims 99 bytes of an empty body; the chunk one byte
    // shorter cannot be unpacked.
    for (const int length : {count_of(listing), count_of(listing) - 1}) {
        const std::string blob = blob_of("XRAY", fmt::format("x\nA\tclass\t1\t1\t0\t12\t{}", length), listing);
        open(blob);
        press({"down", "m", "enter", "m"});
        expect_no_data_text();
        desktop.close();
    }
}

TEST(XrayLayout, SharesOutTheWidth) {
    const auto widths = [](int width) {
        const XrayLayout layout{{width, 600}, MEMBERS};
        return std::vector{layout.pane(CLASSES).width(), layout.pane(MEMBERS).width(), layout.pane(LISTING).width()};
    };
    EXPECT_THAT(widths(1060), ElementsAre(201, 254, 605));
    // In the proportions of 1060 the first two panes would get about 99 and 125; they keep 130 and
    // 150, and the listing takes the remaining 240.
    EXPECT_THAT(widths(520), ElementsAre(130, 150, 240));
    EXPECT_THAT(widths(519), ElementsAre(0, 519, 0));
    EXPECT_TRUE((XrayLayout{{293, 120}, CLASSES, true}.sort_button().empty()));
    // The button ends at 102 + 112 = 214, which is 70 further left than the 284 it reaches without
    // the third argument.
    EXPECT_EQ((XrayLayout{{294, 120}, CLASSES, true}.sort_button()), Rect::at(102, 8, 112, 28));
    EXPECT_EQ((XrayLayout{{294, 120}}.sort_button().right()), 284);
}

TEST(XrayListing, WrapsAndNumbersAMethod) {
    XrayListing listing;
    // A pane too narrow for more still gets 16 columns. Of the 45 characters in the next line,
    // five are not available to the text, which leaves 40.
    EXPECT_EQ(listing.fit(100), 16);
    ASSERT_EQ(listing.fit(40 + 45 * UI::mono_w()), 40);
    const std::string source = std::string(30, ' ') + "first_word second_word\n\nend", code = "\tf:\n8\t  ret";
    // The ranges point into the joined text, the generated code starting where the source ends.
    // The signature is left empty, which gives the row “(none recorded)” and the note on untyped.
    listing.show_method({.file = "a.h",
                         .first_line = 7,
                         .source_text = {0, count_of(source)},
                         .generated = {count_of(source), count_of(code)}},
                        source + code);

    const auto heading = testing::Field(&XrayListing::Row::kind, Kind::HEADING);
    const auto gap = FieldsAre("", "", Kind::NOTE);
    const auto line = [](auto gutter, auto text) { return FieldsAre(gutter, text, Kind::CODE); };
    EXPECT_THAT(std::vector(listing.rows().begin(), listing.rows().end()),
                ElementsAre(heading, FieldsAre("", "(none recorded)", Kind::TYPES),
                            FieldsAre("", testing::StartsWith("untyped: "), Kind::NOTE), gap, heading,
                            line("7", std::string(20, ' ') + "first_word"),
                            line("", std::string(22, ' ') + "second_word"), line("8", ""), line("9", "end"), gap,
                            heading, line("", "f:"), line("8", "  ret")));
}

TEST(XrayListing, NamesSizes) {
    // The unit changes at 1000 and 1,000,000, but the division is by 1024: 999,999 / 1024 = 976.6,
    // and 1000 / 1024 = 0.98 is shown as 1.0.
    for (const auto& [bytes, text] :
         {std::pair{999, "999 B"}, {1000, "1.0 KB"}, {999'999, "976.6 KB"}, {1'000'000, "1.0 MB"}})
        EXPECT_EQ(XrayListing::bytes_text(bytes), text);
}

// 1000 by 500 units, which a view of 548 by 298 pixels shows at half size.
class XrayMapTest : public testing::Test {
protected:
    XrayMapTest() { map.layout(Rect::at(10, 20, 548, 298)); }

    // Sends the key as often as asked and returns the result of the last press only.
    Result type(char character, int times = 1) {
        while (--times > 0)
            map.key(KeyEvent::typing(character));
        return map.key(KeyEvent::typing(character));
    }
    Result mouse(MouseEvent::Kind kind, Point at) { return map.mouse({kind, at.x, at.y}); }

    static constexpr Point CENTER{284, 169};
    // At half size B and C stand 12 pixels left and right of the center. The first edge names D by
    // its number, not its place in the list, and the second leads to 77, which does not exist.
    const GraphMapData data{blob_of("XMAP", "XMAP\t4\t2\t2\n"
                                            "N\t0\tA\tclass\t0\t2\ta.h\t1\t-500\t-250\n"
                                            "N\t1\tB\tclass\t1\t33\ta.h\t2\t-24\t0\n"
                                            "N\t2\tC\tclass\t1\t1\ta.h\t3\t24\t0\n"
                                            "N\t2000000000\tD\tfile\t1\t1\ta.h\t0\t500\t250\n"
                                            "E\t0\t2000000000\tcalls\tEXTRACTED\t9\nE\t0\t77\tcalls\tEXTRACTED\t1")};
    // Declared after data, because members are made in this order and the map is built from data.
    XrayMap map{data};
};

TEST_F(XrayMapTest, ZoomsAndPansWithinBounds) {
    using enum MouseEvent::Kind;
    // Half of -7 and of 7 is rounded down in both cases: -3.5 becomes -4 and 3.5 becomes 3.
    EXPECT_EQ(map.camera().project({-7, 7}), CENTER.moved(-4, 3));
    type('-', 5);
    EXPECT_EQ(map.camera().zoom(), 20);
    type('+', 40);
    map.mouse({.kind = WHEEL, .wheel = 2});
    // The wheel cannot go past the bound that the forty key presses have reached.
    EXPECT_EQ(map.camera().zoom(), 560);

    type('a', 200);
    // A drag counts only between a press and a release; the same call is repeated after the
    // release below.
    EXPECT_EQ(mouse(DRAG, {5, 5}), Result::NONE);
    mouse(DOWN, {100, 100});
    mouse(DRAG, {50, 110});
    mouse(DRAG, {53, 110});
    mouse(UP, {53, 110});
    EXPECT_EQ(mouse(DRAG, {5, 5}), Result::NONE);
    // The pan stops at -4000, and the 50 pixels dragged beyond are not remembered, so moving back
    // by 3 gives -3997 at once.
    EXPECT_EQ(map.camera().pan(), Point(-3997, 10));
}

TEST_F(XrayMapTest, PicksTheNearestNodeAndFramesItsCommunity) {
    mouse(MouseEvent::Kind::DOWN, CENTER);
    // An unknown label leaves the selection as it is.
    map.select_by_label("nothing");
    EXPECT_EQ(map.selected_label(), "B") << "the earlier of two that are 12 pixels away";
    EXPECT_EQ(type('\n'), Result::OPEN);
    // C is now 25 - 12 = 13 pixels away, out of reach. The press clears the selection, so neither
    // Enter nor f has a node to work on.
    mouse(MouseEvent::Kind::DOWN, CENTER.moved(25, 0));
    EXPECT_EQ(type('\n'), Result::NONE);
    EXPECT_EQ(type('f'), Result::NONE);

    map.select_by_label("C");
    type('f');
    // Zoom 100 is the half size at which the whole map fits. The community of B, C and D is 524
    // units wide, and 500 / 524 = 0.954 is 190% of one half. Its middle at (238, 125), times 0.95,
    // gives the pan.
    EXPECT_EQ(map.camera().zoom(), 190);
    EXPECT_EQ(map.camera().pan(), Point(-226, -118));
    map.select_by_label("A");
    type('f');
    // A lies alone in its community and has no extent to fit, so the zoom stops at 500, below the
    // 560 that can be reached by hand.
    EXPECT_EQ(map.camera().zoom(), 500);
    EXPECT_EQ(map.camera().project({-500, -250}), CENTER);
}

// A panel is left out of a view too low to show the graph beside it, the details before the legend.
TEST_F(XrayMapTest, ItsPanelsLeaveTheGraphInView) {
    map.select_by_label("B");
    const struct {
        int height;
        bool legend, details;
    } CASES[] = {{50, false, false}, {170, true, false}, {298, true, true}};
    for (const auto& [height, legend, details] : CASES) {
        map.layout(Rect::at(10, 20, 300, height));
        int covered = 0;
        std::set<std::string> bands;
        for (const App::LayoutBox& box : map.boxes())
            if (box.kind == App::LayoutBox::Kind::BAND && box.name != "map") {
                bands.insert(box.name);
                // Each panel is counted with a gap of 10. With the last gap, at least 60 rows must
                // remain for the graph: at a height of 170 the panels and their gaps may take 100.
                covered += box.rect.height() + 10;
            }
        EXPECT_EQ(bands.contains("legend"), legend) << height;
        EXPECT_EQ(bands.contains("details"), details) << height;
        if (covered > 0) {
            EXPECT_GE(height - covered - 10, 60) << height;
        }
    }
}

TEST_F(XrayMapTest, ColorsFollowCommunityAndWeight) {
    for (const auto& [community, color] :
         {std::pair{10, 0xFFE53C70}, {20, 0xFFE55582}, {-13, 0xFF52D898}, {30, Theme::ACCENT}})
        EXPECT_EQ(MapPicture::community_color(community), color);
    // The weight changes only the opacity, the top byte, from 0x3C to 0x96; the largest int must
    // reach the upper end without overflowing.
    EXPECT_EQ(MapPicture::edge_color(0), 0x3C4C9AFFu);
    EXPECT_EQ(MapPicture::edge_color(INT_MAX), 0x964C9AFFu);

    Canvas canvas(600, 400, Gfx::BLACK);
    map.draw(canvas);
    // This is six rows below the middle of B, still inside its mark.
    EXPECT_EQ(canvas.get(CENTER.x - 12, CENTER.y + 6), Theme::ACCENT2);
    // The map paints its whole view and nothing outside it: of 240,000 black pixels, the 163,304
    // of the view are gone.
    EXPECT_EQ(count_pixels(canvas, canvas.bounds(), Gfx::BLACK), 600 * 400 - 548 * 298);
}

TEST(MapPicture, AShiftedPictureEqualsAFreshOne) {
    const GraphMapData data(MAP_BLOB);
    MapCamera camera(Rect::at(-200, -100, 400, 200));
    camera.layout(Rect::at(5, 7, 300, 200));
    camera.zoom_by(120);
    MapPicture kept(data);
    // The steps cover no movement at all, small moves in several directions, and jumps of 900 and
    // 850, wider than the view of 300, after which nothing of the kept picture can be reused.
    for (const Point step : {Point{0, 0}, {1, 0}, {-13, 29}, {0, -70}, {900, 0}, {-850, 3}, {-40, 1}}) {
        camera.pan_by(step);
        Canvas shifted(320, 220), fresh(320, 220);
        kept.draw(shifted, camera);
        MapPicture(data).draw(fresh, camera);
        EXPECT_EQ(first_difference(shifted, fresh), "");
    }
}

// A window too narrow for the sort button lists its key under the button of keys in its place, and S sorts.
TEST_F(XrayTest, SortsByItsKeyWhereTheButtonHasNoRoom) {
    open();
    for (const auto& [size, listed] : {std::pair{Size{Window::MIN_W, Window::MIN_H}, true},
                                       {Size{260, 180}, true},
                                       {Size{240, 560}, true},
                                       {Size{1060, 600}, false}}) {
        SCOPED_TRACE(testing::Message() << size);
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
        const auto boxes = xray->layout_boxes();
        const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        // Stops the test on a mismatch, so that the tip below is never read through the end
        // iterator.
        ASSERT_EQ(keys != boxes.end(), listed);
        if (listed) {
            EXPECT_THAT(keys->tip, testing::Contains("S  sort by size or name"));
        }
    }
    const auto order = xray->browser().order();
    desktop.resize({Window::MIN_W, Window::MIN_H});
    press({"s"});
    EXPECT_NE(xray->browser().order(), order);
}

} // namespace
