#include <gmock/gmock.h>

#include "lib/desktop/keys_button.h"
#include "lib/desktop/layout_check.h"
#include "tests/support/pictures/pictures.h"

namespace {

using Box = App::LayoutBox;
using enum Box::Kind;
using testing::Contains, testing::ElementsAre, testing::IsEmpty;

// The list stands above its button, over Play, or below it, over Clear. Clear has no key for the list to write, so
// the list leaves it clear and writes the key of Play instead, as well as that of Save, whose button gave way.
TEST(KeysButton, ListsTheKeysOfWhatItCoversAndKeepsClearOfWhatHasNone) {
    const Rect room = Rect::of({300, 200}), place = Rect::at(240, 80, 40, 24);
    const std::vector<App::Function> functions{
        {"save", {"Save"}, "ctrl+s"}, {"play", {"Play"}, "space"}, {"clear", {"Clear"}}};
    std::vector<Box> boxes{{CONTROL, "Save", Rect()},
                           {CONTROL, "Play", Rect::at(150, 30, 40, 24), "Play"},
                           {CONTROL, "Clear", Rect::at(150, 120, 60, 30), "Clear"}};
    KeysButton().tell(boxes, functions, place, room);
    ASSERT_EQ(boxes.back().name, KeysButton::NAME);
    const Rect tip = LayoutCheck::tip(boxes.back(), room, boxes).rect;
    EXPECT_FALSE(tip.intersects(boxes[2].rect)) << tip;
    EXPECT_TRUE(tip.intersects(boxes[1].rect)) << tip;
    EXPECT_THAT(boxes.back().tip, Contains("Space  play"));
    EXPECT_THAT(boxes.back().tip, Contains("Ctrl+S  save"));
    EXPECT_THAT(LayoutCheck::faults(boxes, Canvas(room.size()), functions), IsEmpty());
}

// Two functions that one control serves share a line, and so do two whose keys are opposite arrows where the list
// would not fit otherwise.
TEST(KeysButton, SharesLinesWhereTheListNeedsIt) {
    const std::vector<App::Function> functions{{"louder", {"volume"}, "up"},
                                               {"quieter", {"volume"}, "down"},
                                               {"previous song", {"previous"}, "left"},
                                               {"next song", {"next"}, "right"}};
    const auto lines = [&](Rect room) {
        std::vector<Box> boxes;
        KeysButton().tell(boxes, functions, Rect::at(0, 0, 10, room.height()), room);
        return boxes.back().tip;
    };
    EXPECT_THAT(lines(Rect::of({400, 400})),
                ElementsAre("↑ ↓  louder, quieter", "←  previous song", "→  next song", KeysButton::KEY_LINE));
    // Room beside the button for two lines, and for the widest of them.
    const std::string paired = "← →  previous song, next song";
    const int width = 14 + Gfx::text_width(paired, Gfx::SMALL) + 2 * LayoutCheck::TIP_PAD;
    EXPECT_THAT(lines(Rect::of({width, 2 * Gfx::line_height(Gfx::SMALL) + 2 * LayoutCheck::TIP_PAD})),
                ElementsAre("↑ ↓  louder, quieter", paired));
}

} // namespace
