/*
 * Checks the calculator from the inside out: the parser works out plain text, keys and pastes are
 * played into a model, rectangles are computed for given window sizes, and at last a window on a
 * test desktop gets typing, clicks and resizes. Many checks are tables of an input and the exact
 * text it must lead to, and a row begins with a fresh model, so rows do not depend on one another.
 * In the window tests state carries over: the expression, the history and whether it is open
 * outlast a resize, so the order of the steps matters there.
 */
#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

#include "apps/calculator/calculator.h"
#include "apps/calculator/calculator_parser.h"
#include "lib/base/split_mix64.h"
#include "lib/base/text.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

// The label must be one of the keypad's, because the result of the search is dereferenced
// unchecked; after() counts the matches before it calls this.
const CalculatorKeypad::Button& button(std::string_view label) {
    return *std::ranges::find(CalculatorKeypad::BUTTONS, label, &CalculatorKeypad::Button::label);
}

// Each word is a key's label, or else a text to paste.
CalculatorModel after(std::string_view words) {
    CalculatorModel model;
    // The spaces decide what a row tests: "5 + ×" is three key presses, while "12+3" is no key's
    // label and is pasted whole. It matters for ×, which gives * as a key but is dropped from the
    // pasted word 2×3.
    for (const std::string& word : Text::words(words)) {
        if (std::ranges::count(CalculatorKeypad::BUTTONS, word, &CalculatorKeypad::Button::label))
            model.activate(button(word).key);
        else
            model.paste(word);
    }
    return model;
}

// A percentage right after + or – is a share of what stands to its left: 200+10% is 200+20, and
// 100+10%+10% is 110+11 = 121. Elsewhere it is a plain hundredth, so 200+(10%) is 200.1 and
// 200+10%*2 is 200+0.2. A bracket left open at the end is closed silently, but one closed too
// often is an error.
TEST(CalculatorParser, WorksOutValuesAndNamesWhatIsWrong) {
    // clang-format off
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"2+3*4", "14"}, {"(2+3)*4", "20"}, {"7/2", "3.5"}, {"2-3", "-1"}, {"0/5", "0"}, {"-0", "0"},
        {"2(3+4)", "14"}, {"(1+2)(3+4)", "21"}, {"(2)3", "6"}, {"2(3)4", "24"}, {"50%2", "1"}, {"1+2(3)", "7"},
        {"--5", "5"}, {"+-5", "-5"}, {"2*-3", "-6"}, {"(2+3", "5"}, {"((2", "2"}, {".5", "0.5"}, {"5.", "5"},
        {"007", "7"}, {"1e+22*2", "2e+22"}, {"12.5e+3*(4-1)", "37500"},
        {"50%", "0.5"}, {"50%%", "0.005"}, {"-50%", "-0.5"}, {"200+10%", "220"}, {"200-10%", "180"},
        {"100+10%+10%", "121"}, {"100-10%-10%", "81"}, {"200+-10%", "180"}, {"200+10%%", "200.2"},
        {"200+(10)%", "220"}, {"200*10%", "20"}, {"200+10%*2", "200.2"}, {"5+50%(2)", "6"}, {"200+(10%)", "200.1"},
        {"10%+5", "5.1"}, {"5*(200+10%)", "1100"},
        {"1e15-1", "999999999999999"}, {"1e15", "1e+15"}, {"0.1+0.2", "0.3"}, {"2/3", "0.6666666667"},
        {"1234567890123.5", "1.23456789e+12"}, {"1e-7", "1e-07"}, {"9999999999*9999999999", "9.999999998e+19"},
        {"1/(2-2)", "ZeroDivisionError: divided by 0"},
        {"", "ArgumentError: expected a number, got "},
        {"5+", "ArgumentError: expected a number, got "},
        {"5*-*", "ArgumentError: expected a number, got *"},
        {"1.2.3", "ArgumentError: expected a number, got 1.2.3"},
        {".", "ArgumentError: expected a number, got ."},
        {"1e+", "ArgumentError: expected a number, got 1e+"},
        {"5)", "ArgumentError: unexpected )"},
        {"1e5e", "ArgumentError: unknown sign e"},
        {"2×3", "ArgumentError: unknown sign ×"},
        {"1/1e999", "RangeError: 1e999 is out of range"},
        {"1e308*10", "RangeError: not a number"},
        {"1.7976931348e308", "RangeError: not a number"},
    };
    // clang-format on
    for (const auto& [text, expected] : cases) {
        std::string value;
        // An error thrown by the parser or by the formatting is caught here, so one column can
        // hold both values and messages. 1.7976931348e308 is itself a finite double, but with ten
        // digits it would read 1.797693135e+308, which is above the largest double, and so it has
        // to fail.
        const auto failure =
            attempt([&] { value = CalculatorModel::format_number(CalculatorParser(text).evaluate()); });
        EXPECT_EQ(failure ? failure->describe() : value, expected) << text;
    }
}

// ± changes the sign before the last number or bracket and never doubles it: 7-5 becomes 7+5, 2*-5
// becomes 2*5. After = a digit starts anew while an operator carries the result on. ⌫ never leaves
// a bare exponent: 9.999999998e+1 loses "e+1" in one go. A pasted comma becomes a point, and a
// second point in the same number is dropped, so 1,000.5 ends as 1.0005.
TEST(CalculatorModel, ShowsWhatKeysAndPastesLeadTo) {
    // clang-format off
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"5 + ×", "5*"}, {"5 × –", "5*-"}, {"5 × – +", "5+"}, {"5 × – –", "5-"}, {"5 % +", "5%+"}, {"5 + %", "5%"},
        {"×", ""}, {"– +", ""}, {"( ×", "("}, {"( – 5", "(-5"}, {"⌫", ""},
        {".", "0."}, {"5 . .", "5."}, {"( 2 ) .", "(2)0."}, {"( )", "("}, {"( 5 ) )", "(5)"}, {"( 5 + )", "(5+"},
        {"±", "-"}, {"± ±", ""}, {"5 ± ±", "5"}, {"7 – 5 ±", "7+5"}, {"7 + 5 ±", "7-5"}, {"2 × – 5 ±", "2*5"},
        {"2 × 5 ±", "2*-5"}, {"5 + ±", "5-"}, {"5 × ±", "5*-"},
        {"(2+3) ±", "-(2+3)"}, {"1+(2*(3)) ±", "1-(2*(3))"}, {"50% ±", "-50%"}, {"200+10% ±", "200-10%"},
        {"(2)3 ±", "(2)*-3"}, {"2(3) ±", "2*-(3)"}, {"50%2 ± ±", "50%*2"},
        {"12+3 AC", "12+"}, {"12+ AC", ""}, {"5*-3 AC", "5*-"},
        {"007 =", "7"}, {"12+3 = =", "15"}, {"12+3 = 4", "4"}, {"12+3 = +", "15+"}, {"12+3 = ±", "-15"},
        {"12+3 = ⌫", ""}, {"(12+3 = )", "15"}, {"12+3 = AC", ""},
        {"1/0 =", "Error"}, {"1/0 = +", ""}, {"1/0 = –", "-"}, {"5 + =", "Error"},
        {"9999999999*9999999999 = × 2", "9.999999998e+19*2"}, {"9999999999*9999999999 = × ⌫ ⌫", "9.999999998e+1"},
        {"9999999999*9999999999 = × ⌫ ⌫ ⌫", "9.999999998"}, {"10000000000*10000000000 = ± AC", "-"},
        {"10000000000*10000000000 = ± ±", "1e+20"}, {"10000000000*10000000000 = ± .", "-1e+20"},
        {"1,5", "1.5"}, {"(1+2)x3", "(1+2)*3"}, {"1,000.5", "1.0005"}, {"12+3=", "12+3"}, {"--5", "5"}, {"abc", ""},
        {"2×3", "23"}, {"1e–07", "107"}, {"5--3", "5-3"}, {"2eggs+3", "2+3"}, {"12⌫±", "12"}, {"1-5 = -4", "-4-4"},
        {"1/0 = -1", "-1"}, {"12+3 = 1", "1"},
    };
    // clang-format on
    for (const auto& [words, shown] : cases)
        EXPECT_EQ(after(words).shown(), shown) << words;
}

// A lone number, even a negative one, would only be repeated by a preview, so it gets none; an
// operator, a percent sign or a bracket earns one. An expression that is unfinished or fails gives
// an empty preview instead of an error.
TEST(CalculatorModel, PreviewsOnlyAnOperationThatHasAValue) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"5+", ""}, {"5+3", "= 8"}, {"50%", "= 0.5"}, {"(-5", "= -5"}, {"-5", ""}, {"1/0", ""},
    };
    for (const auto& [words, preview] : cases)
        EXPECT_EQ(after(words).live_preview(), preview) << words;
}

TEST(CalculatorModel, StopsAddingAtItsLengthLimit) {
    // With the line full, a digit, a sign change and an operator must each leave it as it is.
    const std::string full(CalculatorExpression::MAX_LENGTH, '7');
    EXPECT_EQ(after(full + " 7 ± +").expression(), full);
    // Two places are free here. The + takes one, and the point, let in with one place left, brings
    // its own 0 and ends one past MAX_LENGTH; the 5 is then refused.
    EXPECT_EQ(after(full.substr(2) + " + . 5").expression(), full.substr(2) + "+0.");
}

// A result is carried on as it is printed, so the parser reads back every one; keys and pastes have no "e".
TEST(CalculatorModel, PrintsAnyResultAsPrintfWouldAndReadsItBack) {
    // The fixed seed gives the same values in every run, so a failure can be repeated.
    SplitMix64 random(1);
    for (int round = 0; round < 2000; ++round) {
        // Random bits instead of a random number in a range: this spreads the values over all
        // exponents and also yields tiny numbers, infinities and NaN.
        const double value = std::bit_cast<double>(random.next());
        std::string result;
        // A value that format_number refuses has no text to read back.
        if (attempt([&] { result = CalculatorModel::format_number(value); }))
            continue;
        // The longest text "%.10g" can give here has 17 characters, as in -1.234567891e-308, so 32
        // bytes hold it with its terminator.
        char printed[32];
        std::snprintf(printed, sizeof printed, "%.10g", value);
        // The result may differ from printf only where it has no exponent: 999999999999999 is
        // written out, while "%.10g" would round it to 1e+15.
        ASSERT_TRUE(result == printed || !Text::contains(result, "e")) << result;
        // Compared with what strtod makes of the text, not with value, because ten digits have
        // already rounded value.
        ASSERT_EQ(CalculatorParser(result).evaluate(), std::strtod(result.c_str(), nullptr)) << result;
        if (!Text::contains(result, "e")) {
            // A paste drops what it does not know, so equality shows that no sign, digit or point
            // of the result was lost.
            ASSERT_EQ(after(result).expression(), result);
        }
    }
}

TEST(CalculatorModel, ReusesAResultOnlyWhereANumberCanBegin) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", "-4"}, {"2*", "2*-4"}, {"2*3", "2*3"}, {"(2)", "(2)"}, {"50%", "50%-4"},
    };
    for (const auto& [typed, expression] : cases) {
        // The typed part starts a new expression after =, which leaves -4 in the history alone. In
        // the first row nothing is typed, and the -4 on display is replaced, not doubled.
        CalculatorModel model = after(fmt::format("1-5 = {}", typed));
        // Index 0 is the newest calculation. Behind 2*3 or (2) no number can begin, so the call
        // changes nothing; behind 50% the -4 joins on as a subtraction.
        model.reuse_result(0);
        EXPECT_EQ(model.shown(), expression);
    }
}

TEST(CalculatorLayout, FitsTheKeypadAndTheHistoryToTheWindow) {
    // The flag asks for the history to be shown. The wide layout has its history column although
    // the flag is false.
    const CalculatorLayout narrow({340, 520}, true), wide({640, 520}, false);
    EXPECT_EQ(narrow.display(), Rect::at(16, 16, 308, 119));
    // A key that spans two rows or columns also takes the gap between them: = is 112 high, two
    // keys of 51 and a gap of 10, and 0 is 148 wide, two keys of 69 and a gap of 10.
    EXPECT_EQ(narrow.key_rect(button("=")), Rect::at(253, 389, 69, 112));
    EXPECT_EQ(narrow.key_rect(button("0")), Rect::at(16, 450, 148, 51));
    EXPECT_EQ(narrow.history_rect(), Rect::at(16, 145, 308, 359));
    EXPECT_EQ(narrow.rows_shown(), 6);
    EXPECT_EQ(wide.key_rect(button("=")), Rect::at(307, 389, 87, 112));
    EXPECT_EQ(wide.history_rect(), Rect::at(410, 16, 214, 488));
    EXPECT_FALSE(wide.target_at({30, 30}).history_button);
    // The window is as wide as the narrow one above, yet a key of one column is 74 wide instead of
    // 69: the height has a say in the width too.
    EXPECT_EQ(CalculatorLayout({340, 300}, false).key_rect(button("7")).size(), (Size{74, 30}));
}

struct CalculatorWindow : testing::Test {
    // Taken from the layout of the moment, so a point has to be asked for again after a resize.
    Point center_of(std::string_view label) { return app->layout().key_rect(button(label)).center(); }

    // The order of these members matters: the app is opened on the desktop, and model refers into
    // the app, so each needs the one above it.
    TestDesktop desktop;
    std::shared_ptr<DrawCounted<Calculator>> app = desktop.open<DrawCounted<Calculator>>();
    const CalculatorModel& model = app->model();
};

TEST_F(CalculatorWindow, TakesKeysAndCopiesAndPastes) {
    desktop.type("12+3");
    desktop.press("delete");
    EXPECT_EQ(model.shown(), "12+");
    desktop.wm().key({Key::DIGIT_8, '8'});
    // This event carries no character, so the division has to come from the key itself.
    desktop.wm().key({Key::SLASH});
    // The signs on the keys' faces do nothing when typed: the line stays 12+8/2, which is 16.
    // Taken as keys they would leave a trailing operator and an error.
    desktop.type("2±×÷–⌫\n");
    desktop.press("ctrl+c");
    EXPECT_EQ(desktop.last_notice(), "Copied 16");
    desktop.type("1+2");
    // Clears the line, so that the 16 found at the end can have come only from the clipboard.
    desktop.press("esc");
    desktop.press("ctrl+v");
    EXPECT_EQ(model.expression(), "16");
}

TEST_F(CalculatorWindow, FlashesATypedKeyAndThenRests) {
    // Off the centre, where the label stands, so that the colour compared is that of the key's
    // face.
    const Point on_five = center_of("5").moved(-25, 0);
    const Color at_rest = desktop.pixel(on_five);
    desktop.type("5");
    // Looks at both sides of the limit: the key is still lit one tick before FLASH_TICKS have
    // passed and at rest one tick later.
    desktop.advance(Calculator::FLASH_TICKS - 1);
    EXPECT_NE(desktop.pixel(on_five), at_rest);
    desktop.advance(1);
    EXPECT_EQ(desktop.pixel(on_five), at_rest);
    EXPECT_EQ(desktop.draws_in(100, *app), 0);
}

// Keys come before the display's height: down to the smallest window every key is whole, labelled, inside the window
// and clear of the display and of the other keys, in six rows while they fit and in three below; no text of the
// display runs under the history's button.
TEST_F(CalculatorWindow, AtEverySizeItShowsOnlyWholeKeysAndTexts) {
    const struct {
        Size client;
        int rows;
    } CASES[] = {{{340, 520}, 6},
                 {{340, 190}, 6},
                 {{260, 180}, 6},
                 {{240, 560}, 6},
                 {{320, 240}, 6},
                 {{800, 140}, 3},
                 {{640, 120}, 3},
                 {{Window::MIN_W, Window::MIN_H}, 3},
                 // keys too narrow for their labels in the bold font
                 {{Window::MIN_W, 150}, 3},
                 {{215, 170}, 3}};
    // Long enough to crowd the display at the small sizes; it stays typed through all the resizes
    // below.
    desktop.type("123456789*987654321-1");
    for (const auto& [client, rows] : CASES) {
        desktop.resize(client);
        const CalculatorLayout layout = app->layout();
        ASSERT_TRUE(layout.keys_shown()) << client;
        EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{}) << client;
        // The button that shows the history is told where the history is not always shown.
        const auto functions = static_cast<const App&>(*app).functions();
        EXPECT_EQ(std::ranges::count(functions, "history button", [](const auto& told) { return told.controls[0]; }),
                  layout.is_wide() ? 0 : 1)
            << client;
        std::vector<Rect> keys;
        std::set<int> tops;
        for (const auto& button : CalculatorKeypad::BUTTONS) {
            const Rect key = layout.key_rect(button);
            EXPECT_TRUE(Rect::of(client).contains(key)) << client << " " << button.label;
            // The font is chosen from the key's size, so the label is measured in the font that
            // this very key would get.
            EXPECT_GE(key.height(), Canvas::font_h(CalculatorLayout::key_font(key.size()))) << client;
            EXPECT_GE(key.width(), Canvas::text_w(button.label, CalculatorLayout::key_font(key.size()))) << client;
            EXPECT_FALSE(key.intersects(layout.display())) << client << " " << button.label;
            // keys holds the ones already seen, so each pair is compared once and no key with
            // itself.
            for (const Rect other : keys)
                EXPECT_FALSE(key.intersects(other)) << client << " " << button.label;
            keys.push_back(key);
            // Rows are counted by their distinct tops, so a key two rows high counts for the row
            // where it begins.
            tops.insert(key.top());
        }
        EXPECT_EQ(int(tops.size()), rows) << client;
        EXPECT_GT(count_pixels(desktop.window().canvas(), Rect::of(client), 0xFF2A2C3A), 0) << client;
    }
    desktop.resize({Window::MIN_W, 300});
    desktop.press("h");
    const Rect panel = app->layout().history_rect();
    EXPECT_EQ(
        count_pixels(desktop.window().canvas(), Rect::between(panel.right() - 14, 0, Window::MIN_W, 300), Theme::FAINT),
        0);
    // Brings the keypad and the display back before the display is examined at the smallest size.
    desktop.press("h");
    desktop.resize({Window::MIN_W, Window::MIN_H});
    const Rect figures = app->layout().figures_box(model.figures());
    // The strip at the height of the figures and to their left: a pixel of text there would mean a
    // line that runs on beyond the box the layout reports.
    const Rect under_button = Rect::between(16, figures.top(), figures.left(), figures.bottom());
    EXPECT_EQ(count_pixels(desktop.window().canvas(), under_button, Theme::TEXT), 0);
    desktop.type("\n");
    // The expression outlived every resize: 123456789*987654321-1 is 121932631112635268, shown
    // with ten digits.
    EXPECT_EQ(model.shown(), "1.219326311e+17");
}

// What H does shows: a history too low for a row shows the newest calculation beside its heading.
TEST_F(CalculatorWindow, AHistoryTooLowForARowShowsTheNewestOnItsHeading) {
    desktop.type("12+3=7*6=");
    desktop.resize({Window::MIN_W, Window::MIN_H});
    desktop.press("h");
    ASSERT_TRUE(app->layout().history_drawn());
    const auto boxes = static_cast<const App&>(*app).layout_boxes();
    const auto newest = std::ranges::find(boxes, "7×6 = 42", &App::LayoutBox::text);
    ASSERT_NE(newest, boxes.end());
    EXPECT_GT(count_pixels(desktop.window().canvas(), newest->rect, Theme::TEXT), 0);
    EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{});

    // However far the wheel scrolled a list that shows no row, the newest is what the heading shows.
    for (int y = 0; y < Window::MIN_H; y += 10)
        desktop.wheel({Window::MIN_W / 2, y}, 20);
    // Asked for again, because the earlier boxes were taken before the wheel turned.
    const auto scrolled = static_cast<const App&>(*app).layout_boxes();
    EXPECT_NE(std::ranges::find(scrolled, "7×6 = 42", &App::LayoutBox::text), scrolled.end());

    // Where the history is always shown, H leaves alone what a narrower window shows.
    desktop.press("h");
    // The press just above closed the history. If the one made in the wide window counted, the
    // history would be open again at 320 by 240 and hide the keys.
    desktop.resize({800, 140});
    ASSERT_TRUE(app->layout().is_wide());
    desktop.press("h");
    desktop.resize({320, 240});
    EXPECT_TRUE(app->layout().keys_shown());
}

// The history laid over the keypad leaves the keys within reach: its button brings them back, and typing works.
TEST_F(CalculatorWindow, TheHistoryOverTheKeypadLeavesTheKeysWithinReach) {
    for (const Size client : {Size{340, 520}, Size{320, 240}, Size{260, 180}, Size{Window::MIN_W, 300}}) {
        desktop.resize(client);
        desktop.press("h");
        ASSERT_FALSE(app->layout().keys_shown()) << client;
        EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{}) << client;
        // Closes the history again, or the press for the next size would hide it instead of
        // showing it.
        desktop.press("h");
    }
}

// A line too long for the display keeps its end, where the typing happens, after an ellipsis, and no letter of it is
// cut by the edge of the room beside the history's button.
TEST_F(CalculatorWindow, ALongLineKeepsItsEndAfterAnEllipsis) {
    desktop.type("123456789*987654321-1");
    for (const Size client : {Size{Window::MIN_W, Window::MIN_H}, Size{260, 180}}) {
        desktop.resize(client);
        const CalculatorLayout layout = app->layout();
        const FontId font = layout.figures_font(model.figures());
        const std::string shown = layout.shown_line(model.figures(), font);
        EXPECT_TRUE(shown.starts_with("…")) << shown;
        // The ellipsis is several bytes long in UTF-8, so its size is measured rather than taken
        // as 1.
        EXPECT_TRUE(model.figures().ends_with(shown.substr(std::string_view("…").size()))) << shown;
        const Rect box = layout.figures_box(model.figures());
        // The box fits the shortened line, although it is given the whole one.
        EXPECT_EQ(box.width(), Canvas::text_w(shown, font)) << client;
        EXPECT_TRUE(layout.display_text_room().contains(box)) << client;
        EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{}) << client;
    }
}

TEST_F(CalculatorWindow, APressCountsOnlyOnTheKeyWhereItBegan) {
    // Begun on 7 and released on 8, the press enters neither; the 9 that follows must then stand
    // alone.
    desktop.drag(center_of("7"), center_of("8"));
    desktop.click(center_of("9"));
    EXPECT_EQ(model.shown(), "9");
}

TEST_F(CalculatorWindow, KeepsTheNewestResultsAndHandsThemBack) {
    // One calculation more than the limit, so the oldest, 1×10, has to drop out.
    for (int number = 1; number <= CalculatorHistory::LIMIT + 1; ++number)
        desktop.type(fmt::format("{}*10\n", number));
    // The failed division is not kept: the newest entry is still 31×10. The open 2* then waits for
    // a number from the history.
    desktop.type("1/0\n2*");
    ASSERT_EQ(model.history().size(), CalculatorHistory::LIMIT);
    EXPECT_EQ(model.history()[0].expression, "31×10");

    const Point top_row = app->layout().history_list().origin();
    desktop.wheel(top_row, 3);
    EXPECT_EQ(model.history().first(), 0) << "the list is closed";
    desktop.click(CalculatorLayout::HISTORY_BUTTON.center());
    // Far more than the list can scroll, so it stops at the oldest entries. With six rows showing,
    // the 30 entries from 31×10 to 2×10 leave 7×10 on top, and a click there puts 70 behind 2*.
    desktop.wheel(top_row, 100);
    desktop.click(top_row);
    EXPECT_EQ(model.shown(), "2*70");
    EXPECT_FALSE(app->layout().history_shown());
    // A new calculation takes the list back to its newest entry.
    desktop.press("enter");
    EXPECT_EQ(model.history().first(), 0);
}

} // namespace
