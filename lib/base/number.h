#pragma once

#include <cmath>
#include <compare>
#include <concepts>
#include <cstdint>
#include <functional>
#include <variant>

// A number as a program gave it, an integer or a real, which keeps its kind through arithmetic as Ruby's numbers
// do: integers stay exact until a real joins them. Past the 64-bit range an integer result becomes a real, where
// Ruby's would grow.
class Number {
public:
    template <std::integral T>
    constexpr Number(T integer) : value_(int64_t{integer}) {}
    template <std::floating_point T>
    constexpr Number(T real) : value_(double{real}) {}

    constexpr bool is_integer() const { return std::holds_alternative<int64_t>(value_); }
    // Only for an integer.
    constexpr int64_t integer() const { return std::get<int64_t>(value_); }
    constexpr double real() const { return is_integer() ? static_cast<double>(integer()) : std::get<double>(value_); }

    friend Number operator+(Number a, Number b) {
        return a.combine(
            b, [](auto x, auto y, auto* sum) { return __builtin_add_overflow(x, y, sum); }, std::plus());
    }
    friend Number operator-(Number a, Number b) {
        return a.combine(
            b, [](auto x, auto y, auto* difference) { return __builtin_sub_overflow(x, y, difference); }, std::minus());
    }
    friend Number operator*(Number a, Number b) {
        return a.combine(
            b, [](auto x, auto y, auto* product) { return __builtin_mul_overflow(x, y, product); }, std::multiplies());
    }

    // Exact, also between an integer and a real. Not-a-number is unordered with everything.
    friend std::partial_ordering operator<=>(Number a, Number b) {
        if (a.is_integer() && b.is_integer())
            return a.integer() <=> b.integer();
        if (a.is_integer())
            return compare(a.integer(), b.real());
        if (b.is_integer())
            return flipped(compare(b.integer(), a.real()));
        return a.real() <=> b.real();
    }
    friend bool operator==(Number a, Number b) { return std::is_eq(a <=> b); }

private:
    template <typename Checked, typename Plain>
    Number combine(Number other, Checked checked, Plain plain) const {
        int64_t result = 0;
        if (is_integer() && other.is_integer() && !checked(integer(), other.integer(), &result))
            return result;
        return plain(real(), other.real());
    }

    static std::partial_ordering flipped(std::partial_ordering ordering) {
        if (ordering == std::partial_ordering::less)
            return std::partial_ordering::greater;
        return ordering == std::partial_ordering::greater ? std::partial_ordering::less : ordering;
    }

    static std::partial_ordering compare(int64_t integer, double real) {
        constexpr double BEYOND = 0x1p63;
        if (std::isnan(real))
            return std::partial_ordering::unordered;
        if (real >= BEYOND || real < -BEYOND)
            return real > 0 ? std::partial_ordering::less : std::partial_ordering::greater;
        const double whole = std::trunc(real);
        if (const auto ordering = integer <=> static_cast<int64_t>(whole); std::is_neq(ordering))
            return ordering;
        return whole <=> real;
    }

    std::variant<int64_t, double> value_;
};
