#include <gmock/gmock.h>

#include "lib/base/text.h"
#include "lib/gfx/paint_file.h"
#include "lib/ui/clipboard.h"
#include "lib/ui/drop_list.h"
#include "os/registry/registry.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

// An app that opens a drop-down list of files with one of its controls, and the first and the last file that the
// list shows of the files below.
struct ListOwner {
    std::string_view app, opener, first, last;
};

constexpr ListOwner OWNERS[] = {
    {"Code", "button 2", "first.rb", "last.txt"},
    {"Paint", "Open", "first.paint", "last.paint"},
};

void PrintTo(const ListOwner& owner, std::ostream* out) {
    *out << owner.app;
}

class DropLists : public testing::TestWithParam<ListOwner> {
protected:
    DropLists() {
        for (const std::string& name : desktop.files().names())
            desktop.files().remove(name);
        const std::string picture = PaintFile::encode(Canvas(4, 4, Gfx::BLACK));
        for (const auto& [name, text] : {std::pair{"hello.rb", std::string("puts 1\n")},
                                         {"first.rb", "puts 2\n"},
                                         {"first.paint", picture},
                                         {"last.paint", picture},
                                         {"last.txt", "words\n"}})
            desktop.files().write(name, text);
        // Something to paste, as Ctrl+V is one of the keys.
        Clipboard::set_text("pasted");
        app = Velmar::launch(std::string(GetParam().app));
    }

    bool list_shown() const {
        return std::ranges::count(app->layout_boxes(), App::LayoutBox::Kind::POPUP, &App::LayoutBox::kind) > 0;
    }

    void open_list() {
        const std::vector<App::LayoutBox> boxes = app->layout_boxes();
        const auto opener = std::ranges::find(boxes, GetParam().opener, &App::LayoutBox::name);
        ASSERT_NE(opener, boxes.end());
        desktop.click(opener->rect.center());
        ASSERT_TRUE(list_shown());
    }

    // The window with the pointer away from it, so that it lights nothing.
    std::vector<Color> picture() {
        desktop.move({1279, 719});
        return std::vector<Color>(desktop.canvas().px().begin(), desktop.canvas().px().end());
    }

    void press(std::string_view chords) {
        for (const std::string& chord : Text::words(chords))
            desktop.press(chord);
    }

    TestDesktop desktop{{.apps = built_in_apps()}};
    std::shared_ptr<App> app;
};

// The arrows light the row below or above the lit one, from none the first or the last, and stop at either end; Enter
// opens the lit row's file, or with none lit the first row's, and closes the list.
TEST_P(DropLists, TheArrowsLightARowAndEnterOpensItsFile) {
    const auto [name, opener, first, last] = GetParam();
    for (const auto& [keys, opened] : {std::pair{"enter", first},
                                       {"down enter", first},
                                       {"up enter", last},
                                       {"down down up enter", first},
                                       {"down down down down down down down enter", last},
                                       {"up up up up up up up enter", first}}) {
        open_list();
        press(keys);
        EXPECT_FALSE(list_shown()) << keys;
        EXPECT_THAT(app->title(), testing::EndsWith(fmt::format(" — {}", opened))) << keys;
    }
}

// In a window too small for every row the list scrolls: the arrows bring the lit row into view and the wheel scrolls
// the rows under the pointer, so that the last file is as near as the first.
TEST_P(DropLists, EveryFileIsWithinReachInTheSmallestWindow) {
    const auto [name, opener, first, last] = GetParam();
    desktop.resize({Window::MIN_W, Window::MIN_H});
    for (const auto& [keys, opened] : {std::pair{"ctrl+o down down down down down down down enter", last},
                                       {"ctrl+o up enter", last},
                                       {"ctrl+o up up up up up up up enter", first}}) {
        press(keys);
        EXPECT_FALSE(list_shown()) << keys;
        EXPECT_THAT(app->title(), testing::EndsWith(fmt::format(" — {}", opened))) << keys;
    }
    for (const auto& [steps, opened] : {std::pair{9, last}, {-9, first}}) {
        desktop.press("ctrl+o");
        ASSERT_TRUE(list_shown());
        const Rect list = app->layout_boxes().back().rect;
        const Point bottom_row{list.center().x, list.bottom() - DropList::PAD - DropList::ITEM_H / 2};
        desktop.wheel(bottom_row, steps);
        desktop.click(steps > 0 ? bottom_row : list.origin().moved(list.width() / 2, DropList::PAD + 4));
        EXPECT_THAT(app->title(), testing::EndsWith(fmt::format(" — {}", opened))) << steps;
    }
}

// Any other key closes the list and does no more: what lies under it, the text or the picture and the controls, is as
// it was, and so is the title, which would tell an unsaved change.
TEST_P(DropLists, AnyOtherKeyOnlyClosesTheList) {
    const std::vector<Color> before = picture();
    const std::string title = app->title();
    for (const char* key : {"esc", "x", "e", "space", "delete", "backspace", "tab", "left", "right", "ctrl+z", "ctrl+o",
                            "ctrl+v", "shift+tab"}) {
        open_list();
        desktop.press(key);
        EXPECT_FALSE(list_shown()) << key;
        EXPECT_EQ(app->title(), title) << key;
        EXPECT_TRUE(picture() == before) << key;
    }
}

std::string app_name(const testing::TestParamInfo<ListOwner>& info) {
    return std::string(info.param.app);
}

INSTANTIATE_TEST_SUITE_P(Registry, DropLists, testing::ValuesIn(OWNERS), app_name);

} // namespace
