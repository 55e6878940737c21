#pragma once

#include <array>
#include <optional>
#include <string_view>

// What the calculator can be told. A key that adds a character to the expression has that character for its value.
// clang-format off
enum class CalculatorKey : char {
    CLEAR, BACKSPACE, SIGN, EQUALS,
    PERCENT = '%', OPEN = '(', CLOSE = ')', TIMES = '*', PLUS = '+', MINUS = '-', POINT = '.', DIVIDE = '/',
    ZERO = '0', ONE, TWO, THREE, FOUR, FIVE, SIX, SEVEN, EIGHT, NINE,
};
// clang-format on

// The calculator's keys: their labels, their places in the grid and the characters that stand for them.
namespace CalculatorKeypad {

constexpr int GRID_COLUMNS = 4, GRID_ROWS = 6;
// A window too low for six rows of keys lays them out in three: functions, digits, then operators.
constexpr int LOW_COLUMNS = 8, LOW_ROWS = 3;

enum class Kind { DIGIT, CLEAR, FUNCTION, OPERATOR, EQUALS };

struct Button {
    CalculatorKey key;
    std::string_view label;
    Kind kind;
    int row, column;
    int rows = 1, columns = 1;
};

extern const std::array<Button, 22> BUTTONS;

// Where a key stands in the low grid.
struct Place {
    int row, column;
    int rows = 1, columns = 1;
};
Place low_place(CalculatorKey key);

// The key that a typed or pasted character stands for.
std::optional<CalculatorKey> key_for(char32_t character);

} // namespace CalculatorKeypad
