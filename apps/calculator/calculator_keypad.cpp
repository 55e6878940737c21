#include "apps/calculator/calculator_keypad.h"

#include <utility>

#include "lib/base/utf8.h"

namespace CalculatorKeypad {
namespace {

using enum CalculatorKey;

constexpr std::pair<char32_t, CalculatorKey> ALIASES[] = {
    {',', POINT}, {'-', MINUS}, {'*', TIMES}, {'x', TIMES}, {'X', TIMES}, {'/', DIVIDE},
};

} // namespace

// clang-format off
const std::array<Button, 22> BUTTONS{{
    {CLEAR,     "AC", Kind::CLEAR,    0, 0},
    {BACKSPACE, "⌫",  Kind::FUNCTION, 0, 1},
    {PERCENT,   "%",  Kind::FUNCTION, 0, 2},
    {DIVIDE,    "÷",  Kind::OPERATOR, 0, 3},
    {OPEN,      "(",  Kind::FUNCTION, 1, 0},
    {CLOSE,     ")",  Kind::FUNCTION, 1, 1},
    {SIGN,      "±",  Kind::FUNCTION, 1, 2},
    {TIMES,     "×",  Kind::OPERATOR, 1, 3},
    {SEVEN,     "7",  Kind::DIGIT,    2, 0},
    {EIGHT,     "8",  Kind::DIGIT,    2, 1},
    {NINE,      "9",  Kind::DIGIT,    2, 2},
    {MINUS,     "–",  Kind::OPERATOR, 2, 3},
    {FOUR,      "4",  Kind::DIGIT,    3, 0},
    {FIVE,      "5",  Kind::DIGIT,    3, 1},
    {SIX,       "6",  Kind::DIGIT,    3, 2},
    {PLUS,      "+",  Kind::OPERATOR, 3, 3},
    {ONE,       "1",  Kind::DIGIT,    4, 0},
    {TWO,       "2",  Kind::DIGIT,    4, 1},
    {THREE,     "3",  Kind::DIGIT,    4, 2},
    {EQUALS,    "=",  Kind::EQUALS,   4, 3, 2, 1},
    {ZERO,      "0",  Kind::DIGIT,    5, 0, 1, 2},
    {POINT,     ".",  Kind::DIGIT,    5, 2},
}};
// clang-format on

std::optional<CalculatorKey> key_for(char32_t character) {
    for (const auto& [alias, key] : ALIASES)
        if (alias == character)
            return key;
    const std::string text = Utf8::encode(character);
    for (const Button& button : BUTTONS)
        if (button.label == text)
            return button.key;
    return std::nullopt;
}

} // namespace CalculatorKeypad
