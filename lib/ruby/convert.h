#pragma once

// How C++ values become Ruby's and back. A wrong type or range raises the Error that Ruby would raise.
//
// From Ruby it takes two steps. coerce() calls whatever method of the object's the conversion needs (`to_str`,
// `to_int`, `to_f`, `to_s`, `to_ary`), which may be a program's own, and answers what it gave: a value that from_ruby()
// then turns into the C++ one without calling any. A bound method coerces all of its arguments before it converts the
// first, since a program may be ended inside such a method, and the frames under it are given up unwound: what the
// arguments converted so far owned would be lost with them. from_ruby() alone does both steps.

#include <concepts>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/base/error.h"
#include "lib/base/number.h"
#include "lib/ruby/object.h"
#include "lib/ruby/value.h"

namespace Tessarine {

namespace Native {

constexpr bool is_small_integer(Raw raw) {
    return raw & 1;
}

bool is_integer(Raw raw);
// A Float is truncated toward zero.
int64_t to_integer(Raw raw);
// The same, with an Integer of any size, or a finite Float, held to the nearest value that 64 bits hold.
int64_t to_nearest_integer(Raw raw);
double to_double(Raw raw);
// A String's bytes or a Symbol's name.
std::string to_string(Raw raw);
// Nil, an Integer or a Float as it is, and anything else its `to_int`.
Raw coerce_integer(Raw raw);
// Whatever Ruby takes as a Float or refuses as one without asking, as it is; anything else its `to_f`.
Raw coerce_float(Raw raw);
// A String or a Symbol as it is, and anything else its `to_str`.
Raw coerce_string(Raw raw);
// Any object's `to_s`.
Raw coerce_text(Raw raw);
// A copy of the object's own `to_ary` whose elements are coerced so. No program can reach it, so it keeps them
// whatever the program does to the array.
Raw coerce_elements(Raw raw, Raw (*coerce)(Raw));
// Any object's `to_s`.
std::string to_text(Raw raw);
std::vector<Value> to_elements(Raw raw);

Raw from_integer(int64_t number);
Raw from_unsigned(uint64_t number);
Raw from_double(double number);
Raw from_string(std::string_view text);
Value new_array();
void append(const Value& array, Raw element);

} // namespace Native

// Any other class is one that binding.h has bound. As a result it is copied; as an argument it is passed by reference.
template <typename T>
struct Convert {
    static Raw to_ruby(const T& object) { return Native::wrap(std::make_shared<T>(object), Hold::STRONG); }
    static Raw coerce(Raw raw) { return raw; }
    static Native::Pinned<T> from_ruby(Raw raw) { return Native::Pinned<T>(raw); }
};

// The same as an argument, for a call that answers it: `const Native::Pinned<T>&`.
template <typename T>
struct Convert<Native::Pinned<T>> {
    static Raw coerce(Raw raw) { return raw; }
    static Native::Pinned<T> from_ruby(Raw raw) { return Native::Pinned<T>(raw); }
};

// Ruby shares the object's ownership.
template <typename T>
struct Convert<std::shared_ptr<T>> {
    static Raw to_ruby(const std::shared_ptr<T>& object) { return Native::wrap(object, Hold::STRONG); }
    static Raw coerce(Raw raw) { return raw; }
    static std::shared_ptr<T> from_ruby(Raw raw) { return Native::Pinned<T>(raw).share(); }
};

// Ruby only watches the object; its methods raise once it is gone.
template <typename T>
struct Convert<std::weak_ptr<T>> {
    static Raw to_ruby(const std::weak_ptr<T>& object) { return Native::wrap(object.lock(), Hold::WEAK); }
};

// One of the services, which live as long as the system does: return `std::ref(service)`.
template <typename T>
struct Convert<std::reference_wrapper<T>> {
    static Raw to_ruby(T& service) {
        return Native::wrap(std::shared_ptr<T>(std::shared_ptr<T>(), &service), Hold::STRONG);
    }
};

template <>
struct Convert<Value> {
    static Raw to_ruby(const Value& value) { return value.raw(); }
    static Raw coerce(Raw raw) { return raw; }
    static Value from_ruby(Raw raw) { return Value(raw); }
};

template <>
struct Convert<bool> {
    static Raw to_ruby(bool truth) { return truth ? RAW_TRUE : RAW_FALSE; }
    static Raw coerce(Raw raw) { return raw; }
    static bool from_ruby(Raw raw) { return raw != RAW_FALSE && raw != RAW_NIL; }
};

template <std::integral T>
struct Convert<T> {
    static Raw to_ruby(T number) {
        if constexpr (sizeof(T) < sizeof(Raw))
            return static_cast<Raw>(number) << 1 | 1;
        else
            return std::is_signed_v<T> ? Native::from_integer(number) : Native::from_unsigned(number);
    }

    static Raw coerce(Raw raw) { return Native::is_small_integer(raw) ? raw : Native::coerce_integer(raw); }

    static T from_ruby(Raw raw) {
        const int64_t number = Native::is_small_integer(raw) ? static_cast<int64_t>(raw) >> 1 : Native::to_integer(raw);
        if (!std::in_range<T>(number)) [[unlikely]]
            refuse(number);
        return static_cast<T>(number);
    }

    [[noreturn, gnu::noinline]] static void refuse(int64_t number) {
        using Limits = std::numeric_limits<T>;
        throw RangeError("integer {} out of range {}..{}", number, +Limits::min(), +Limits::max());
    }
};

template <>
struct Convert<double> {
    static Raw to_ruby(double number) { return Native::from_double(number); }
    static Raw coerce(Raw raw) { return Native::coerce_float(raw); }
    static double from_ruby(Raw raw) { return Native::to_double(raw); }
};

// An Integer stays one and anything else becomes a Float.
template <>
struct Convert<Number> {
    static Raw to_ruby(Number number) {
        return number.is_integer() ? Native::from_integer(number.integer()) : Native::from_double(number.real());
    }
    static Raw coerce(Raw raw) {
        return Native::is_small_integer(raw) || Native::is_integer(raw) ? raw : Native::coerce_float(raw);
    }
    static Number from_ruby(Raw raw) {
        if (Native::is_integer(raw))
            return Convert<int64_t>::from_ruby(raw);
        return Native::to_double(raw);
    }
};

template <typename T>
requires std::convertible_to<T, std::string_view>
struct Convert<T> {
    static Raw to_ruby(std::string_view text) { return Native::from_string(text); }
    static Raw coerce(Raw raw) { return Native::coerce_string(raw); }
    static std::string from_ruby(Raw raw) { return Native::to_string(raw); }
};

// An argument that may be any object, and is taken as its `to_s`.
struct Printable {
    std::string text;
};

template <>
struct Convert<Printable> {
    static Raw coerce(Raw raw) { return Native::coerce_text(raw); }
    static Printable from_ruby(Raw raw) { return {Native::to_text(raw)}; }
};

// None is nil. At the end of a bound method's parameters it may also be left out.
template <typename T>
struct Convert<std::optional<T>> {
    static Raw to_ruby(const std::optional<T>& object) { return object ? Convert<T>::to_ruby(*object) : RAW_NIL; }
    static Raw coerce(Raw raw) { return raw == RAW_NIL ? raw : Convert<T>::coerce(raw); }
    static std::optional<T> from_ruby(Raw raw) {
        return raw == RAW_NIL ? std::nullopt : std::optional<T>(Convert<T>::from_ruby(raw));
    }
};

template <typename T>
struct Convert<std::vector<T>> {
    static Raw to_ruby(const std::vector<T>& objects) {
        const Value array = Native::new_array();
        for (const T& object : objects)
            Native::append(array, Convert<T>::to_ruby(object));
        return array.raw();
    }

    static Raw coerce(Raw raw) { return Native::coerce_elements(raw, &Convert<T>::coerce); }

    static std::vector<T> from_ruby(Raw raw) {
        std::vector<T> objects;
        for (const Value& element : Native::to_elements(raw))
            objects.push_back(element.as<T>());
        return objects;
    }
};

} // namespace Tessarine
