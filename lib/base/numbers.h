#pragma once

#include <bit>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <iterator>
#include <limits>
#include <type_traits>
#include <utility>

constexpr int64_t KIB = 1024, MIB = 1024 * KIB, GIB = 1024 * MIB;

// Holds the products and sums of 64-bit numbers, and of their differences, exactly.
using Wide = __int128;

// Division that rounds toward minus infinity.
template <std::signed_integral A, std::signed_integral B>
constexpr std::common_type_t<A, B> floor_div(A dividend, B divisor) {
    const auto quotient = dividend / divisor;
    return dividend % divisor != 0 && (dividend < 0) != (divisor < 0) ? quotient - 1 : quotient;
}

// The remainder of floor_div: it has the divisor's sign.
template <std::signed_integral A, std::signed_integral B>
constexpr std::common_type_t<A, B> floor_mod(A dividend, B divisor) {
    const auto remainder = dividend % divisor;
    return remainder != 0 && (remainder < 0) != (divisor < 0) ? remainder + divisor : remainder;
}

// How many pieces of a positive size hold the amount. It cannot overflow.
template <std::integral A, std::integral B>
constexpr std::common_type_t<A, B> ceil_div(A amount, B size) {
    return amount / size + (amount % size > 0 ? 1 : 0);
}

template <std::integral A, std::integral B>
constexpr std::common_type_t<A, B> round_up(A amount, B multiple) {
    return ceil_div(amount, multiple) * multiple;
}

// The nearest value that the target type holds.
template <std::integral To, std::integral From>
constexpr To saturate(From value) {
    using Limits = std::numeric_limits<To>;
    if (std::cmp_less(value, Limits::min()))
        return Limits::min();
    return std::cmp_greater(value, Limits::max()) ? Limits::max() : static_cast<To>(value);
}

// Truncates toward zero, as far as the target type reaches. NaN becomes 0.
template <std::integral To>
constexpr To saturate(double value) {
    using Limits = std::numeric_limits<To>;
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(Limits::min()))
        return Limits::min();
    return value >= static_cast<double>(Limits::max()) ? Limits::max() : static_cast<To>(value);
}

// Rounds halves away from zero.
inline int round_to_int(double value) {
    return saturate<int>(std::round(value));
}

// The largest number whose square does not exceed the one given, in any width of unsigned integer.
template <std::unsigned_integral Unsigned>
constexpr Unsigned root_of(Unsigned square) {
    Unsigned root = 0;
    for (Unsigned bit = Unsigned{1} << std::bit_width(square >> 1) / 2; bit > 0; bit >>= 1)
        if ((root | bit) * (root | bit) <= square)
            root |= bit;
    return root;
}

constexpr int64_t isqrt(uint64_t square) {
    return static_cast<int64_t>(root_of(square));
}

template <typename T>
constexpr int sign(T value) {
    return (value > 0) - (value < 0);
}

// A collection's size as the int that layouts and indexes count in.
template <typename Collection>
constexpr int count_of(const Collection& collection) {
    return saturate<int>(std::size(collection));
}

// An enumerator's number, for indexing the table that describes it.
template <typename Enum>
constexpr int ordinal(Enum value) {
    static_assert(std::is_enum_v<Enum>);
    return static_cast<int>(value);
}
