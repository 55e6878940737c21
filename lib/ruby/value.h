#pragma once

#include <cstdint>
#include <string>

namespace Tessarine {

// A Ruby value as the interpreter encodes it. The collector sees one only on a stack, so it must not be stored.
using Raw = uintptr_t;

constexpr Raw RAW_FALSE = 0x00, RAW_NIL = 0x08, RAW_TRUE = 0x14;

// How a C++ type crosses into Ruby and back; see convert.h.
template <typename T>
struct Convert;

// A handle that keeps a Ruby value alive while C++ code holds it.
class Value {
public:
    Value() = default;
    explicit Value(Raw raw);
    Value(const Value& other) : Value(other.raw_) {}
    Value(Value&& other) noexcept;
    Value& operator=(Value other) noexcept;
    ~Value();

    template <typename T>
    static Value from(const T& object) {
        return Value(Convert<T>::to_ruby(object));
    }

    // Raises TypeError or RangeError when the value is no such thing.
    template <typename T>
    T as() const {
        return Convert<T>::from_ruby(raw_);
    }

    Raw raw() const { return raw_; }

    // These two run Ruby code, which may raise.
    std::string inspect() const;
    std::string to_s() const;

    // The same object, as Ruby's `equal?`.
    bool operator==(const Value& other) const { return raw_ == other.raw_; }

private:
    static constexpr int NO_SLOT = -1;

    Raw raw_ = RAW_NIL;
    int slot_ = NO_SLOT;
};

} // namespace Tessarine
