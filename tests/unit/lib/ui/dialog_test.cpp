#include <gmock/gmock.h>

#include "lib/ui/dialog.h"

namespace {

Dialog::Content question(std::string heading, std::vector<Dialog::Button> buttons) {
    return {
        .name = "dialog",
        .lines = {{.text = std::move(heading), .font = Gfx::BOLD, .advance = 28},
                  {.text = "a-file-with-a-rather-long-name.txt", .color = Theme::DIM, .advance = 22, .wraps = false},
                  {.text = "This cannot be undone.", .font = Gfx::SMALL, .color = Theme::FAINT, .may_go = true}},
        .buttons = std::move(buttons),
        .size = {340, 160}};
}

const std::vector<Dialog::Button> CANCEL_DELETE{{"cancel", "Cancel"}, {"delete", "Delete", true}};

std::string shown(const Dialog& dialog) {
    std::string lines;
    for (const UI::PlacedText& text : dialog.texts())
        lines += text.text + "|";
    return lines;
}

// Where the window has room the dialog keeps its own size, centred, with its buttons at the bottom right.
TEST(Dialog, KeepsItsSizeWhereItFits) {
    const Dialog dialog(question("Delete this file?", CANCEL_DELETE), {820, 480});
    EXPECT_EQ(dialog.box(), Rect::at(240, 160, 340, 160));
    EXPECT_EQ(dialog.button_rect(0), Rect::at(360, 268, 96, 34));
    EXPECT_EQ(dialog.button_rect(1), Rect::at(464, 268, 96, 34));
    EXPECT_EQ(dialog.texts().at(0).corner, Point(260, 180));
    EXPECT_EQ(dialog.texts().at(1).corner, Point(260, 208));
    EXPECT_EQ(dialog.texts().at(2).corner, Point(260, 230));
    EXPECT_EQ(dialog.button_at({400, 280}), 0);
    EXPECT_EQ(dialog.button_at({400, 250}), std::nullopt);
}

// In a smaller window it lies inside it, every text and button inside the panel, none over another; the buttons stay
// whole, beside each other while they fit and stacked when not, and what gives way first is the line that may go.
TEST(Dialog, FitsEveryWindow) {
    const std::vector<Dialog::Button> long_labels{{"keep", "Keep the file"}, {"delete", "Delete it for good"}};
    const struct {
        Size window;
        std::vector<Dialog::Button> buttons;
        bool stacked;
        const char* texts;
    } CASES[] = {
        {{200, 120}, CANCEL_DELETE, false, "Delete this file?|a-file-with-a-rather-lo…|"},
        {{260, 180}, CANCEL_DELETE, false, "Delete this file?|a-file-with-a-rather-long-n…|This cannot be undone.|"},
        {{240, 560}, CANCEL_DELETE, false, "Delete this file?|a-file-with-a-rather-long…|This cannot be undone.|"},
        {{320, 240},
         CANCEL_DELETE,
         false,
         "Delete this file?|a-file-with-a-rather-long-name.txt|This cannot be undone.|"},
        {{240, 560}, long_labels, true, "Delete this file?|a-file-with-a-rather-long…|This cannot be undone.|"},
        {{200, 120}, long_labels, true, "Delete this file?…|"},
    };
    for (const auto& [window, buttons, stacked, texts] : CASES) {
        SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << " " << buttons.front().label);
        const Dialog dialog(question("Delete this file?", buttons), window);
        const Rect box = dialog.box();
        EXPECT_TRUE(Rect::of(window).contains(box));
        EXPECT_EQ(shown(dialog), texts);
        std::vector<Rect> parts;
        for (const UI::PlacedText& text : dialog.texts())
            parts.push_back(text.box());
        for (int index = 0; index < 2; ++index) {
            const Rect button = dialog.button_rect(index);
            EXPECT_GE(button.width(), Canvas::text_w(buttons[index].label));
            parts.push_back(button);
        }
        EXPECT_EQ(dialog.button_rect(0).top() != dialog.button_rect(1).top(), stacked);
        for (size_t one = 0; one < parts.size(); ++one) {
            EXPECT_TRUE(box.contains(parts[one])) << one;
            for (size_t other = 0; other < one; ++other)
                EXPECT_FALSE(parts[one].intersects(parts[other])) << one << " " << other;
        }
    }
}

// A heading too long for a narrow panel is wrapped at its words.
TEST(Dialog, WrapsItsLines) {
    const Dialog dialog(question("Delete this file and every copy of it?", CANCEL_DELETE), {240, 560});
    EXPECT_EQ(shown(dialog),
              "Delete this file and|every copy of it?|a-file-with-a-rather-long…|This cannot be undone.|");
}

} // namespace
