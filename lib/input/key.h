#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A key of the keyboard, whatever Shift and Caps Lock make it type. One that bears a character has that character's
// unshifted code for its value.
// clang-format off
enum class Key : uint8_t {
    BACKSPACE = '\b', TAB = '\t', ENTER = '\n', ESC = 27, SPACE = ' ',
    APOSTROPHE = '\'', ASTERISK = '*', COMMA = ',', MINUS = '-', PERIOD = '.', SLASH = '/',
    DIGIT_0 = '0', DIGIT_1, DIGIT_2, DIGIT_3, DIGIT_4, DIGIT_5, DIGIT_6, DIGIT_7, DIGIT_8, DIGIT_9,
    SEMICOLON = ';', EQUALS = '=', LEFT_BRACKET = '[', BACKSLASH = '\\', RIGHT_BRACKET = ']', GRAVE = '`',
    A = 'a', B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    UP = 0x80, DOWN, LEFT, RIGHT, HOME, END, PAGE_UP, PAGE_DOWN, INSERT, DELETE, SUPER,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
};
// clang-format on

// What Ruby code calls the key: "a", "/", "enter", "pgup", "f5".
std::string_view key_name(Key key);
std::optional<Key> key_named(std::string_view name);
