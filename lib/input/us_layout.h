#pragma once

#include <string_view>

// What the scancodes 0x00 to 0x39 of set 1 type on a US keyboard; 0 where they type nothing.
namespace UsLayout {

constexpr size_t SIZE = 0x3A;

constexpr std::string_view PLAIN{"\0\0331234567890-=\b\tqwertyuiop[]\n\0asdfghjkl;'`\0\\zxcvbnm,./\0*\0 ", SIZE};
constexpr std::string_view SHIFT{"\0\033!@#$%^&*()_+\b\tQWERTYUIOP{}\n\0ASDFGHJKL:\"~\0|ZXCVBNM<>?\0*\0 ", SIZE};

} // namespace UsLayout
