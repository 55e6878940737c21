#pragma once

#include <cstddef>
#include <string_view>

// What String#crypt may be asked to do. A hash's setting carries its cost, and the C library spends it without a
// pause in which the scheduler could preempt or stop the caller: a million rounds are minutes of a held machine. So
// each method has a ceiling, a second or two of an emulated processor, and a setting above it is refused.
namespace CryptCost {

// Why a setting is refused, naming the ceiling: a text that ends in a zero byte, empty when the setting may be hashed.
// It is made in place, since it is asked for inside the interpreter, where nothing may throw.
struct Refusal {
    char text[128] = "";

    explicit operator bool() const { return text[0] != '\0'; }
};

// Whether the setting may be hashed with a key of so many bytes.
Refusal refusal(std::string_view setting, size_t key_bytes);

} // namespace CryptCost
