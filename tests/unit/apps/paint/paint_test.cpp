/*
 * Checks the brush, the layout and the whole Paint window, from exact pixel counts up to saving
 * and undoing. The first tests call the brush and the layout directly; the rest share a fixture
 * that opens a window on a simulated desktop, sends it keys and mouse moves, and then reads the
 * picture, the screen or the stored file. Those three are kept apart on purpose, since a preview
 * is on the screen but not in the picture, and an edit is in the picture before it is in a file.
 * Tests that resize the window compute a layout of their own for the new size.
 */
#include <gmock/gmock.h>

#include "apps/paint/paint.h"
#include "lib/desktop/keys_button.h"
#include "lib/desktop/layout_check.h"
#include "lib/ruby/scheduling.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

using testing::ElementsAre;

// INK is the first swatch, the colour a new window paints with; RED is swatch 4, which the tests
// click by that index.
constexpr Color PAPER = PaintFile::PAPER, INK = PaintPen::PALETTE[0], RED = PaintPen::PALETTE[4];

TEST(PaintBrush, DiscsHaveTheirExactAreas) {
    for (const auto& [radius, pixels] : {std::pair{0, 1}, {1, 5}, {3, 37}, {6, 129}, {12, 489}}) {
        Canvas canvas(40, 40, PAPER);
        // With both corners on one point the ellipse shrinks to a single disc. The largest, of
        // radius 12, reaches from 8 to 32 and so fits on the canvas whole.
        PaintBrush{radius, INK}.ellipse(canvas, {20, 20}, {20, 20});
        EXPECT_EQ(count_pixels(canvas, canvas.bounds(), INK), pixels) << radius;
    }
}

TEST(PaintBrush, StampsOfAStrokeRoundDownInEitherDirection) {
    const PaintBrush brush{6, INK};
    Canvas stroked(40, 40, PAPER), stamped = stroked;
    brush.stroke(stroked, {20, 14}, {10, 10});
    // Three equal steps from (20, 14) to (10, 10) pass x = 16.67 and 13.33 and y = 12.67 and
    // 11.33. Rounded down these are 16, 13 and 12, 11; cutting the fraction off the distance
    // travelled would give 17 for the first x.
    for (const Point center : {Point{20, 14}, {16, 12}, {13, 11}, {10, 10}})
        brush.stamp(stamped, center);
    EXPECT_TRUE(std::ranges::equal(stroked.px(), stamped.px()));
}

TEST(PaintBrush, AFillTurnsCornersButDoesNotPassADiagonal) {
    const std::string_view maze = ".#...#."
                                  ".#.#.#."
                                  "...#..#"
                                  "###.##.";
    Canvas canvas(7, 4);
    std::ranges::transform(maze, canvas.px().begin(), [](char cell) { return cell == '#' ? INK : PAPER; });
    // The point lies just past the right edge of a canvas 7 wide, so nothing may be filled; as a
    // bare index it would land at the start of the second row.
    PaintBrush::flood_fill(canvas, {7, 0}, RED);
    // A fill with the colour that is already there must end and change nothing.
    PaintBrush::flood_fill(canvas, {0, 0}, PAPER);
    PaintBrush::flood_fill(canvas, {0, 0}, RED);
    // Of the 16 open cells, 12 hang together by their sides. The other four, two at the top right,
    // one at the bottom right and one at the bottom, touch them at corners at most.
    EXPECT_EQ(count_pixels(canvas, canvas.bounds(), RED), 12);
    EXPECT_EQ(count_pixels(canvas, canvas.bounds(), PAPER), 4);
}

// Until the picture would be left with too little room: then the palette keeps one row, and at last none.
TEST(PaintLayout, SwatchesWrapAndTakeTheirRoomFromThePicture) {
    // 708 and 707 lie on either side of a wrap: one pixel less in width takes another row of 30
    // from the picture. At the narrowest widths the picture is higher than at 451, because the
    // palette has gone back to one row.
    for (const auto& [width, area_h] :
         {std::pair{748, 380}, {708, 380}, {707, 350}, {451, 318}, {228, 340}, {227, 340}})
        EXPECT_EQ(PaintLayout({width, 508}).area.height(), area_h) << width;
    // The window of 220 is lower than that of 250 and yet has the higher picture, as it shows no
    // swatches at all.
    for (const auto& [size, area_h, swatches] :
         {std::tuple{Size{400, 250}, 122, 7}, {Size{400, 220}, 148, 0}, {Size{Window::MIN_W, Window::MIN_H}, 48, 0}}) {
        const PaintLayout small(size);
        EXPECT_EQ(small.area.height(), area_h) << size.width << "x" << size.height;
        EXPECT_EQ(small.shown_swatches, swatches) << size.width << "x" << size.height;
    }
    const PaintLayout full({748, 508}), low({502, 489});
    EXPECT_EQ(full.area, Rect::at(92, 64, 640, 380));
    EXPECT_EQ(full.undo, Rect::at(436, 16, 64, 32));
    EXPECT_EQ(full.sizes.rect(3), Rect::at(48, 454, 28, 28));
    EXPECT_EQ(full.swatches.rect(16), Rect::at(660, 467, 26, 26));
    // The place after the swatch with index 16 belongs to no control, so a click there finds
    // nothing.
    EXPECT_EQ(full.control_at(full.swatches.rect(17).center()), PaintControl());
    EXPECT_EQ(low.sizes.origin.y, 288);
    EXPECT_EQ(low.name_field.width(), 90);
}

// A window of the full size on a desktop of its own. The members are built in the order they stand
// in, so the desktop is there before the window opens on it.
struct PaintWindow : testing::Test {
    static Point at(int x, int y) { return PaintLayout::AREA_ORIGIN.moved(x, y); }
    const Canvas& image() const { return paint->state().editor.image(); }
    // Counts in the picture itself; previews, the mixer and other things drawn over it on the
    // screen don't show here.
    int count(Color color) const { return count_pixels(image(), image().bounds(), color); }
    // Decodes the stored bytes, so it tells what was saved and not what the window shows.
    Color saved_pixel(const std::string& name, int x, int y) {
        return PaintFile::decode(desktop.files().read(name)).value().get(x, y);
    }
    // Empties the field one letter at a time, because a new picture already has a proposed name.
    // An empty `name` just clears it. The click is aimed with the full-size layout, so don't use
    // this after a resize.
    void type_name(std::string_view name) {
        desktop.click(layout.name_field.center());
        while (!paint->state().document.name().empty())
            desktop.press("backspace");
        desktop.type(name);
    }

    TestDesktop desktop;
    std::shared_ptr<Paint> paint = desktop.open<Paint>();
    // Does not follow a resize.
    const PaintLayout layout{PaintLayout::FULL_SIZE};
};

TEST_F(PaintWindow, AShapeIsOnlyAPreviewUntilTheRelease) {
    // The capital letter chooses the rectangle just as the small one does.
    desktop.type("R");
    desktop.mouse_down(at(10, 10));
    desktop.move(at(100, 60));
    EXPECT_EQ(desktop.pixel(at(100, 30)), INK);
    // The edge is on the screen while the button is held, but not yet in the picture.
    EXPECT_EQ(count(INK), 0);
    desktop.mouse_up(at(100, 60));
    EXPECT_EQ(image().get(100, 30), INK);

    desktop.click(layout.swatches.rect(4).center());
    desktop.type("f");
    desktop.click(at(50, 30));
    // The outline is drawn with radius 3, so it covers 3 pixels on each side of its line. From 10
    // to 100 that leaves 14 to 96, which is 83 columns, and from 10 to 60 it leaves 14 to 56,
    // which is 43 rows.
    EXPECT_EQ(count(RED), 83 * 43);
    desktop.type("x");
    desktop.click(at(50, 30));
    // One click of the eraser takes out a disc of radius 3, and that is 37 pixels.
    EXPECT_EQ(count(RED), 83 * 43 - 37);
}

// What does not fit whole is left out, never drawn over the picture or cut by the edge; the picture stays to paint on.
TEST_F(PaintWindow, ASmallWindowKeepsThePictureAndLeavesOutWhatDoesNotFit) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{330, 400}, Size{640, 638}, Size{1280, 638}}) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size.width << "x" << size.height;
    }
    desktop.resize({Window::MIN_W, Window::MIN_H});
    desktop.type("r");
    // The view starts at the picture's corner, so the rectangle's top edge lies in row 5 of the
    // picture.
    desktop.drag(at(5, 5), at(60, 40));
    EXPECT_EQ(image().get(30, 5), INK);
}

// The name field is never narrower than its least width, where no name can be read or typed: a bar too narrow for it
// and Clear gives it a row of its own above the picture, which moves down under it and paints where it shows.
TEST_F(PaintWindow, TheNameFieldKeepsItsLeastWidthOrARowOfItsOwn) {
    // Every width from the least to the full one is tried, since a break in the layout may last
    // for a single pixel.
    for (const int height : {Window::MIN_H, 180, 560})
        for (int width = Window::MIN_W; width <= PaintLayout::FULL_SIZE.width; ++width) {
            const PaintLayout shown({width, height});
            // Leaving the field out is allowed; showing it too narrow is not.
            EXPECT_TRUE(shown.name_field.empty() || shown.name_field.width() >= 90) << width << "x" << height;
            EXPECT_FALSE(shown.clear.empty()) << width << "x" << height;
        }
    desktop.resize({240, 560});
    EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
    const PaintLayout narrow({240, 560});
    ASSERT_FALSE(narrow.name_field.empty());
    EXPECT_GE(narrow.area.top(), narrow.name_field.bottom());
    // The name is cleared by hand here, as the fixture's helper would click where the field stands
    // at full size.
    desktop.click(narrow.name_field.center());
    while (!paint->state().document.name().empty())
        desktop.press("backspace");
    // The ending ".paint" is added when the picture is saved.
    desktop.type("cat");
    desktop.drag(narrow.area.origin().moved(5, 5), narrow.area.origin().moved(30, 5));
    desktop.press("ctrl+s");
    EXPECT_EQ(saved_pixel("cat.paint", 20, 5), INK);
}

// Where the list of keys lies over tools, it writes their letters.
TEST_F(PaintWindow, TheListOfKeysWritesTheLettersOfTheToolsThatItCovers) {
    // The flag tells whether the list lies over any tool at that size.
    for (const auto& [size, covers] : {std::pair{Size{Window::MIN_W, Window::MIN_H}, true}, {Size{260, 180}, false}}) {
        SCOPED_TRACE(testing::Message() << size);
        desktop.resize(size);
        const auto boxes = static_cast<const App&>(*paint).layout_boxes();
        const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        ASSERT_NE(keys, boxes.end());
        const Rect list = LayoutCheck::tip(*keys, paint->client_rect(), boxes).rect;
        int covered = 0;
        for (int tool = 0; tool < count_of(PaintPen::TOOL_LABELS); ++tool) {
            if (!PaintLayout(size).tool(tool).intersects(list))
                continue;
            ++covered;
            // The letter as the list writes it, which need not be the character in the table.
            const std::string letter = LayoutCheck::written_key(std::string(1, PaintPen::TOOL_KEYS[tool]));
            EXPECT_TRUE(std::ranges::any_of(keys->tip,
                                            [&](const std::string& line) {
                                                // The letter must begin a line or stand between
                                                // spaces, so that one inside a word doesn't count.
                                                return line.starts_with(letter + " ") ||
                                                       line.find(" " + letter + " ") != std::string::npos;
                                            }))
                << PaintPen::TOOL_LABELS[tool] << " in " << testing::PrintToString(keys->tip);
        }
        // Makes sure the first size really covers a tool; with none covered, the loop would pass
        // without checking anything.
        EXPECT_EQ(covered > 0, covers);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
    }
}

// A window too low for the column of tools puts them in two, so that every tool shows and the chosen one is lit.
TEST_F(PaintWindow, ALowWindowShowsEveryTool) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{260, 180}, Size{320, 240}, Size{800, 140}}) {
        SCOPED_TRACE(testing::Message() << size);
        desktop.resize(size);
        const PaintLayout shown(size);
        EXPECT_EQ(shown.shown_tools, count_of(PaintPen::TOOL_LABELS));
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
        for (const char* key : {"t", "x"}) {
            desktop.type(key);
            // Tool 6 has the key T and tool 5 the key X; the chosen one is known by blue pixels
            // inside its button.
            const Rect chosen = shown.tool(std::string_view(key) == "t" ? 6 : 5);
            EXPECT_GT(count_pixels(desktop.canvas(), chosen, Theme::BLUE), 0) << key;
        }
        desktop.click(shown.tool(0).center());
        EXPECT_EQ(paint->state().editor.pen().tool, PaintTool::BRUSH);
    }
}

// Also where the Open button is left out and Ctrl+O opens it, and when the window changes its size under it.
TEST_F(PaintWindow, TheFileListHangsBelowItsButtonInsideTheWindow) {
    desktop.files().write("a.paint", PaintFile::encode(Canvas(800, 50, RED)));
    // The box of the open list, or nothing while it is closed.
    const auto list = [&]() -> std::optional<Rect> {
        for (const App::LayoutBox& box : static_cast<const App&>(*paint).layout_boxes())
            if (box.kind == App::LayoutBox::Kind::POPUP)
                return box.rect;
        return std::nullopt;
    };
    for (const Size size :
         {Size{Window::MIN_W, Window::MIN_H}, Size{320, 240}, Size{480, 320}, PaintLayout::FULL_SIZE}) {
        desktop.resize(size);
        desktop.press("ctrl+o");
        EXPECT_TRUE(list()) << size;
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
        desktop.press("esc");
    }
    // Opened at the full size and then shrunk twice under the open list, which has to move and
    // stay inside each time.
    desktop.press("ctrl+o");
    desktop.resize({320, 240});
    EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
    desktop.resize({Window::MIN_W, Window::MIN_H});
    EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
    // Just inside the first row, which is the one stored picture.
    desktop.click(list()->origin().moved(list()->width() / 2, DropList::PAD + 4));
    EXPECT_EQ(paint->title(), "Paint — a.paint");
}

// At every size the colour tile is shown whole, and the mixer it opens lies next to it inside the window, and follows
// it when the window is resized under the open mixer.
TEST_F(PaintWindow, TheColourMixerOpensNextToItsTileInsideTheWindow) {
    const Size SIZES[] = {
        {Window::MIN_W, Window::MIN_H}, {260, 180}, {800, 140}, {240, 560}, {320, 240}, {480, 320}, {640, 400},
        PaintLayout::FULL_SIZE};
    // Run after each opening and each resize, with the layout worked out anew for the size given.
    const auto mixer_fits = [&](Size size) {
        const PaintLayout layout(size);
        const Rect mixer = paint->state().picker.rect(), tile = layout.color_tile;
        EXPECT_TRUE(Rect::of(size).contains(mixer)) << size;
        EXPECT_EQ(mixer, layout.picker_rect()) << size;
        // At most one of the two differences is positive, and it is the gap between the two; where
        // they overlap in this direction, both are negative. With the line below, this keeps the
        // mixer within 8 pixels of its tile both across and down.
        EXPECT_LE(std::max(mixer.left() - tile.right(), tile.left() - mixer.right()), 8) << size;
        EXPECT_LE(std::max(mixer.top() - tile.bottom(), tile.top() - mixer.bottom()), 8) << size;
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    };
    for (const Size size : SIZES) {
        desktop.resize(size);
        const Rect tile = PaintLayout(size).color_tile;
        ASSERT_FALSE(tile.empty()) << size;
        EXPECT_TRUE(Rect::of(size).contains(tile)) << size;
        desktop.click(tile.center());
        EXPECT_TRUE(paint->state().picker.is_open()) << size;
        mixer_fits(size);
        // The mixer stays open through all of these, so it is moved on from each size at which it
        // was opened.
        for (const Size other : SIZES) {
            desktop.resize(other);
            mixer_fits(other);
        }
        desktop.press("esc");
    }
    desktop.resize({Window::MIN_W, Window::MIN_H});
    desktop.click(PaintLayout({Window::MIN_W, Window::MIN_H}).color_tile.center());
    const Rect mixer = paint->state().picker.rect();
    // Near the right end of the mixer's top slider, where red has its highest value.
    desktop.click({mixer.right() - 4, mixer.top() + 14});
    EXPECT_EQ(Gfx::red_of(paint->state().editor.pen().color), 255);
}

TEST_F(PaintWindow, TheLastEightStrokesCanBeUndone) {
    // The strokes lie 20 pixels apart and are 7 high, so none overlaps another and the ink divides
    // evenly by nine.
    for (int stroke = 0; stroke < 9; ++stroke)
        desktop.drag(at(10, 10 + 20 * stroke), at(200, 10 + 20 * stroke));
    const int per_stroke = count(INK) / 9;
    // Eight steps go back from nine strokes to one; the ninth press finds no step left and changes
    // nothing.
    for (int left : {8, 7, 6, 5, 4, 3, 2, 1, 1}) {
        desktop.press("ctrl+z");
        EXPECT_EQ(count(INK), left * per_stroke);
    }
}

// With memory short a stroke still paints, and its undo step takes the room of the oldest; with no step left to take,
// the user is told that the change cannot be undone.
TEST_F(PaintWindow, WithMemoryShortAStrokeTakesTheRoomOfTheOldestUndoStep) {
    // Painted with memory to spare, so that there is one old step whose room can be taken.
    desktop.drag(at(10, 10), at(200, 10));
    HW::MemoryStats& memory = desktop.machine().memory;
    const int64_t used = memory.used_bytes;
    // Leaves a megabyte free less what the scheduler keeps in reserve.
    memory.used_bytes = memory.total_bytes - MIB + static_cast<int64_t>(Tessarine::Scheduling::reserve_bytes());
    for (int stroke = 1; stroke < 4; ++stroke)
        desktop.drag(at(10, 10 + 20 * stroke), at(200, 10 + 20 * stroke));
    const int per_stroke = count(INK) / 4;
    // The first press takes back the fourth stroke. The second changes nothing, because the older
    // steps gave up their room.
    for (int left : {3, 3}) {
        desktop.press("ctrl+z");
        EXPECT_EQ(count(INK), left * per_stroke);
    }
    // Losing older steps is not told, as each stroke could still be undone when it was made.
    EXPECT_EQ(desktop.last_notice(), "");
    // Both presses above left no step behind, so there is no room to take: the stroke is painted
    // all the same, and the notice follows.
    desktop.drag(at(10, 200), at(200, 200));
    EXPECT_EQ(count(INK), 4 * per_stroke);
    EXPECT_EQ(desktop.last_notice(), "Not enough memory to undo this change");
    memory.used_bytes = used;
}

// The keys of Clear and of the swatches, for a window whose list of keys lies over them: C takes each swatch's colour
// in turn, and Ctrl+Del clears what Ctrl+Z brings back.
TEST_F(PaintWindow, KeysClearThePictureAndStepThroughTheSwatches) {
    // A reference, so each check below sees the colour that the last key chose.
    const PaintPen& pen = paint->state().editor.pen();
    for (int swatch = 1; swatch <= PaintPen::SWATCHES; ++swatch) {
        desktop.press("c");
        // The last press wraps around to swatch 0, which is why the stroke after the loop is in
        // INK again.
        EXPECT_EQ(pen.color, pen.swatch_color(swatch % PaintPen::SWATCHES)) << swatch;
    }
    desktop.drag(at(10, 10), at(200, 10));
    const int painted = count(INK);
    ASSERT_GT(painted, 0);
    desktop.press("ctrl+delete");
    EXPECT_EQ(count(INK), 0);
    desktop.press("ctrl+z");
    EXPECT_EQ(count(INK), painted);
}

// A window that leaves out the brush sizes shows the size that 1 to 4 choose on the colour tile, in any colour.
TEST_F(PaintWindow, TheBrushSizeShowsWhereTheSizesAreLeftOut) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, {260, 180}}) {
        desktop.resize(size);
        const auto boxes = static_cast<const App&>(*paint).layout_boxes();
        const Rect tile = std::ranges::find(boxes, "colour", &App::LayoutBox::name)->rect;
        ASSERT_FALSE(tile.empty()) << size;
        // In the first colour, then in the next swatch's.
        for (int colour = 0; colour < 2; ++colour) {
            std::vector<int> marks;
            for (const char* key : {"1", "2", "3", "4"}) {
                desktop.press(key);
                // Leaves out the tile's border, so that only the colour and the size mark on it
                // are counted.
                const Rect inside = tile.inset(4);
                // The pixels in the tile that don't have the pen's colour, which are those of the
                // mark.
                marks.push_back(inside.width() * inside.height() -
                                count_pixels(desktop.canvas(), inside, paint->state().editor.pen().color));
            }
            // Neighbouring sizes may look alike on a small tile; the line below asks that the
            // largest differ from the smallest.
            EXPECT_TRUE(std::ranges::is_sorted(marks)) << size << " in colour " << colour;
            EXPECT_LT(marks.front(), marks.back()) << size << " in colour " << colour;
            desktop.press("c");
        }
    }
}

TEST_F(PaintWindow, TextIsDroppedByEscapeAndCommittedBySaving) {
    desktop.type("t");
    desktop.click(at(10, 10));
    desktop.type("bref");
    desktop.press("esc");
    // A text that is empty when Enter ends it must not leave an undo step, nor may the one that
    // Escape dropped.
    desktop.click(at(90, 90));
    desktop.press("backspace");
    desktop.press("enter");
    EXPECT_FALSE(paint->state().editor.can_undo());

    desktop.click(at(10, 10));
    // The tab is not taken into the text, and the Backspace removes the "x", which leaves "be".
    desktop.type("b\tex");
    desktop.press("backspace");
    desktop.press("ctrl+s");
    // Drawn from nothing at the clicked point; comparing whole files also shows any stray pixel
    // left by the dropped text.
    Canvas expected(PaintEditor::IMAGE_SIZE, PAPER);
    expected.text(10, 10, "be", INK);
    EXPECT_EQ(desktop.files().read("drawing.paint"), PaintFile::encode(expected));
}

TEST_F(PaintWindow, AMixedColourFollowsTheHeldSliderAndPaints) {
    const Point corner = layout.picker_rect().origin();
    desktop.click(layout.color_tile.center());
    // The pointer ends at another height than it began, yet the slider that was pressed goes on
    // following it.
    desktop.drag(corner.moved(40, 40), corner.moved(109, 80));
    desktop.click(corner.moved(220, 100));
    desktop.drag(corner.moved(40, 128), corner.moved(90, 70));
    // The click beside the mixer closes it and paints as well.
    desktop.click(at(500, 20));
    EXPECT_FALSE(paint->state().picker.is_open());
    EXPECT_EQ(image().get(500, 20), 0xFF7F11FF);
    // The mixed colour has the place at index 16 of the palette.
    EXPECT_EQ(desktop.pixel(layout.swatches.rect(16).center()), 0xFF7F11FF);
}

TEST_F(PaintWindow, ASmallWindowPansAndPaintsWhereItLooks) {
    desktop.resize({500, 300});
    // Dragging with the right button moves the picture with the pointer, so the view goes 30 to
    // the right and 20 down.
    desktop.drag(at(100, 100), at(70, 80), MouseButton::RIGHT);
    desktop.press("right");
    desktop.wheel(at(5, 5), 1);
    desktop.click(at(10, 10));
    // The click at (10, 10) paints at (80, 70), so the view stands at (70, 50); the arrow key and
    // the wheel together added 40 and 30 to the drag.
    EXPECT_EQ(image().get(80, 70), INK);
    desktop.resize(PaintLayout::FULL_SIZE);
    // The whole picture fits again, so the view returns to its corner.
    EXPECT_EQ(paint->state().view, Point());
}

TEST_F(PaintWindow, AProposedNameNeverReplacesAPictureButATypedOneDoes) {
    const auto first = paint;
    desktop.click(at(10, 10));
    paint = desktop.open<Paint>();
    // Handed to the first window directly, because keys pressed on the desktop go to the second
    // one, opened last. Both were proposed the same name.
    first->key(KeyEvent::with_ctrl(Key::S));
    desktop.press("ctrl+s");
    // Saving again keeps the name found by the first save and doesn't move on to a third.
    desktop.press("ctrl+s");
    EXPECT_EQ(paint->title(), "Paint — drawing-2.paint");
    EXPECT_EQ(saved_pixel("drawing.paint", 10, 10), INK);

    type_name("");
    desktop.press("ctrl+s");
    EXPECT_EQ(desktop.last_notice(), "Type a file name first");
    // The same name as before, but now typed by the user: this time the picture is replaced, and
    // the dot at (10, 10) is gone.
    desktop.type("drawing");
    desktop.press("ctrl+s");
    EXPECT_EQ(desktop.last_notice(), "No disk: drawing.paint is only in memory");
    EXPECT_EQ(saved_pixel("drawing.paint", 10, 10), PAPER);
    // In order of their characters, where the hyphen comes before the dot.
    EXPECT_THAT(PaintDocument::saved_pictures(), ElementsAre("drawing-2.paint", "drawing.paint"));
}

TEST_F(PaintWindow, APictureChangedElsewhereIsNeverSavedOver) {
    desktop.files().write("cat.paint", PaintFile::encode(Canvas(10, 10, RED)));
    paint->open_file("cat.paint");
    // Saves over the file just opened, which must not count as a change from elsewhere.
    desktop.press("ctrl+s");
    EXPECT_EQ(paint->title(), "Paint — cat.paint") << "its own save changes nothing";
    desktop.files().write("cat.paint", PaintFile::encode(Canvas(10, 10, INK)));
    desktop.click(at(100, 100));
    desktop.press("ctrl+s");
    EXPECT_EQ(saved_pixel("cat.paint", 5, 5), INK);
    // The window's own version, red from the file it had opened, goes to the next free name, while
    // the file keeps what the other program wrote.
    EXPECT_EQ(saved_pixel("cat-2.paint", 5, 5), RED);
    EXPECT_EQ(paint->title(), "Paint — cat-2.paint");
    EXPECT_THAT(desktop.notices(),
                testing::Contains("cat.paint was changed elsewhere: your version is kept as cat-2.paint"));
}

TEST_F(PaintWindow, LoadingCanBeUndoneAndAFailureChangesNothing) {
    desktop.files().write("a.paint", PaintFile::encode(Canvas(800, 50, RED)));
    desktop.files().write("b.paint", "words");
    desktop.click(at(10, 100));
    // A file that is no picture and one that doesn't exist: each brings its notice, and the name
    // stays.
    paint->open_file("b.paint");
    paint->open_file("c.paint");
    EXPECT_THAT(desktop.notices(), ElementsAre("b.paint is not a picture", "No file called c.paint"));
    EXPECT_EQ(paint->title(), "Paint — drawing.paint");

    desktop.press("ctrl+o");
    desktop.click(layout.file_list_room().origin().moved(20, 20));
    EXPECT_EQ(paint->title(), "Paint — a.paint");
    // The file is 800 wide and the picture 640, so the columns beyond the edge are cut off.
    EXPECT_EQ(count(RED), 640 * 50);
    EXPECT_EQ(count(INK), 0);
    desktop.click(layout.undo.center());
    // Undoing the load brings back the dot painted before it, 37 pixels of radius 3.
    EXPECT_EQ(count(INK), 37);
}

} // namespace
