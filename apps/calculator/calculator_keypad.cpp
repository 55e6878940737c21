/*
 * Describes the keypad in tables: which character stands for which key, and where each key lies in
 * a tall arrangement of six rows and in a low one of three. key_for tries the aliases and then
 * takes a character as the value of its own key. low_place finds a key in the low arrangement.
 */
#include "apps/calculator/calculator_keypad.h"

#include <string_view>
#include <utility>

namespace CalculatorKeypad {
namespace {

using enum CalculatorKey;

// Characters that stand for a key whose value is another character. The labels "×", "÷", "–", "±" and "⌫" stand for
// no key: they are the display's, not the keyboard's.
constexpr std::pair<char32_t, CalculatorKey> ALIASES[] = {
    {',', POINT}, {'-', MINUS}, {'*', TIMES}, {'x', TIMES}, {'X', TIMES}, {'/', DIVIDE}, {'=', EQUALS},
};
// Characters that are the value of their own key.
constexpr std::string_view SAME_KEY_CHARS = "0123456789.()+%";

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

// clang-format off
constexpr std::pair<CalculatorKey, Place> LOW_PLACES[] = {
    {CLEAR, {0, 0}}, {BACKSPACE, {0, 1}}, {SEVEN, {0, 2}}, {EIGHT, {0, 3}}, {NINE, {0, 4}},  {DIVIDE, {0, 5}},
    {OPEN, {0, 6}},  {CLOSE, {0, 7}},
    {PERCENT, {1, 0}}, {SIGN, {1, 1}},    {FOUR, {1, 2}},  {FIVE, {1, 3}},  {SIX, {1, 4}},   {TIMES, {1, 5}},
    {MINUS, {1, 6}},   {PLUS, {1, 7}},
    {ZERO, {2, 0}},    {POINT, {2, 1}},   {ONE, {2, 2}},   {TWO, {2, 3}},   {THREE, {2, 4}},
    {EQUALS, {2, 5, 1, 3}},
};
// clang-format on

Place low_place(CalculatorKey key) {
    for (const auto& [placed, place] : LOW_PLACES)
        if (placed == key)
            return place;
    // The table above places all 22 buttons. One added to BUTTONS needs an entry there too, or it
    // gets this default place.
    return {};
}

std::optional<CalculatorKey> key_for(char32_t character) {
    // Covers keys whose value is not the typed character: a comma gives the point, and both "x"
    // and "X" give times.
    for (const auto& [alias, key] : ALIASES)
        if (alias == character)
            return key;
    // The bound has to come before the cast, which would cut a wide character down to its low
    // byte: 0x131 would pass for "1". The cast to a key works because these keys have their
    // character as their value, so a new character here needs a key with that value.
    if (character < 0x80 && SAME_KEY_CHARS.find(static_cast<char>(character)) != std::string_view::npos)
        return static_cast<CalculatorKey>(character);
    return std::nullopt;
}

} // namespace CalculatorKeypad
