#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Tessarine {

// A Ruby value as the interpreter encodes it. The collector sees one only on a stack, so it must not be stored.
using Raw = uintptr_t;

constexpr Raw RAW_FALSE = 0x00, RAW_NIL = 0x08, RAW_TRUE = 0x14;

// How a C++ type crosses into Ruby and back; see convert.h.
template <typename T>
struct Convert;

// A handle that keeps a Ruby value alive while C++ code holds it. One on the stack of a fiber needs nothing more: the
// collector scans the stacks of the fibers that it keeps, and so sees the value there for as long as the frame lives.
// Such a handle owns nothing, so a task killed with it on its stack, which is dropped unwound, leaves nothing of it
// behind once its fiber has gone. Elsewhere, on the heap or in a static, a handle holds its value in a slot of a table
// that the collector marks, and gives the slot back when it lets go. Where a handle lives is asked wherever it takes a
// value, so a handle moved or copied from a stack to the heap, or back, holds as it must there.
class Value {
public:
    Value() = default;
    explicit Value(Raw raw);
    Value(const Value& other) : Value(other.raw_) {}
    // Onto the heap these may need a slot, and there may be no memory for one.
    Value(Value&& other);
    Value& operator=(const Value& other);
    Value& operator=(Value&& other);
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

    // These two run Ruby code, which may raise. Ruby's own values are inspected as at boot: see inspect_as_at_boot().
    std::string inspect() const;
    std::string to_s() const;

    // The same object, as Ruby's `equal?`.
    bool operator==(const Value& other) const { return raw_ == other.raw_; }

private:
    static constexpr int NO_SLOT = -1;

    // The slot that a handle here needs for the value, if it needs one.
    int slot_for(Raw raw) const;
    void set(Raw raw);
    void let_go() noexcept;

    Raw raw_ = RAW_NIL;
    int slot_ = NO_SLOT;
};

// How many handles hold their values in slots now.
size_t held_handles();

} // namespace Tessarine
