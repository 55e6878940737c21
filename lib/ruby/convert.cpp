/*
 * Turns Ruby values into C++ numbers, strings and vectors, and builds Ruby values from them. The
 * coerce functions may run a program's own methods, and what they answer goes on to the to_
 * functions, which then find a type that they can read directly. Interpreter calls that may raise,
 * allocate or run such a method go through protect, while type tests and reads of a value already
 * at hand do not.
 */
#include "lib/ruby/convert.h"

#include <cmath>

#include "lib/base/numbers.h"
#include "lib/ruby/protect.h"

namespace Tessarine::Native {

// True of a Bignum too, where is_small_integer sees only the tag bit of a Fixnum.
bool is_integer(Raw raw) {
    return RB_INTEGER_TYPE_P(raw);
}

int64_t to_integer(Raw raw) {
    // Below this bound the cast cannot overflow: -3.7 gives -3. NaN fails the comparison, so it
    // goes on to rb_num2long with the larger Floats, and that raises for what does not fit.
    constexpr double SAFELY_INSIDE = 0x1p62;
    if (RB_FLOAT_TYPE_P(raw))
        if (const double number = rb_float_value(raw); std::abs(number) < SAFELY_INSIDE)
            return static_cast<int64_t>(number);
    return static_cast<int64_t>(protect([&] { return static_cast<VALUE>(rb_num2long(raw)); }));
}

int64_t to_nearest_integer(Raw raw) {
    if (RB_FLOAT_TYPE_P(raw)) {
        const double number = rb_float_value(raw);
        // Infinity and NaN have no nearest integer, so to_integer is called for the error it
        // raises.
        return std::isfinite(number) ? saturate<int64_t>(number) : to_integer(raw);
    }
    const VALUE integer = RB_INTEGER_TYPE_P(raw) ? raw : protect([&] { return rb_to_int(raw); });
    if (!RB_TYPE_P(integer, RUBY_T_BIGNUM))
        return RB_FIX2LONG(integer);
    // From 2**62 on, a Fixnum no longer holds the number, but 64 bits still do up to 2**63.
    uint64_t magnitude = 0;
    // The magnitude comes without its sign, which is the answer: 1 or -1 where it fits the 64
    // bits, 2 or -2 where it overflows them. So 2**62 is returned whole, and 2**64 answers 2 and
    // becomes 2**63 - 1.
    const int sign = rb_integer_pack(integer, &magnitude, 1, sizeof magnitude, 0,
                                     INTEGER_PACK_LSWORD_FIRST | INTEGER_PACK_NATIVE_BYTE_ORDER);
    constexpr uint64_t MOST = std::numeric_limits<int64_t>::max();
    if (sign > 0)
        return sign == 1 && magnitude <= MOST ? static_cast<int64_t>(magnitude) : static_cast<int64_t>(MOST);
    // The negative side reaches one further, to -2**63. Negating while still unsigned keeps that
    // case from overflowing.
    return sign == -1 && magnitude <= MOST + 1 ? static_cast<int64_t>(0 - magnitude)
                                               : std::numeric_limits<int64_t>::min();
}

double to_double(Raw raw) {
    if (RB_FLOAT_TYPE_P(raw))
        return rb_float_value(raw);
    double number = 0;
    // The number leaves through the capture, since the block has to answer a VALUE; Qnil is only a
    // filler.
    protect([&] { return number = rb_num2dbl(raw), Qnil; });
    return number;
}

std::string to_string(Raw raw) {
    if (RB_TYPE_P(raw, RUBY_T_STRING))
        return copy_string(raw);
    return copy_string(protect([&] { return RB_SYMBOL_P(raw) ? rb_sym2str(raw) : rb_str_to_str(raw); }));
}

Raw coerce_integer(Raw raw) {
    // A Float is left for to_integer to truncate, and nil for it to refuse.
    if (NIL_P(raw) || RB_INTEGER_TYPE_P(raw) || RB_FLOAT_TYPE_P(raw))
        return raw;
    return protect([&] { return rb_to_int(raw); });
}

// Ruby refuses the special constants and a String outright, and takes a Bignum or a Rational as it is.
Raw coerce_float(Raw raw) {
    if (RB_SPECIAL_CONST_P(raw) || RB_FLOAT_TYPE_P(raw) || RB_TYPE_P(raw, RUBY_T_BIGNUM) ||
        RB_TYPE_P(raw, RUBY_T_RATIONAL) || RB_TYPE_P(raw, RUBY_T_STRING))
        return raw;
    return protect([&] { return rb_convert_type(raw, RUBY_T_FLOAT, "Float", "to_f"); });
}

Raw coerce_string(Raw raw) {
    if (RB_TYPE_P(raw, RUBY_T_STRING) || RB_SYMBOL_P(raw))
        return raw;
    return protect([&] { return rb_str_to_str(raw); });
}

Raw coerce_text(Raw raw) {
    return RB_TYPE_P(raw, RUBY_T_STRING) ? raw : protect([&] { return rb_obj_as_string(raw); });
}

// The program's own methods, an element's or another argument's, may change the array before it is converted: so the
// elements are coerced into a copy of it as it was when it came, which no program can reach, and the whole copy is
// coerced whatever they do.
Raw coerce_elements(Raw raw, Raw (*coerce)(Raw)) {
    VALUE copy = protect([&] {
        const VALUE array = rb_convert_type(raw, RUBY_T_ARRAY, "Array", "to_ary");
        return rb_obj_hide(rb_ary_dup(array));
    });
    for (long i = 0; i < RARRAY_LEN(copy); ++i) {
        const VALUE element = RARRAY_AREF(copy, i);
        if (const VALUE changed = coerce(element); changed != element)
            RARRAY_ASET(copy, i, changed);
    }
    // Coercing may set off a collection, and nothing but this local refers to the hidden copy.
    RB_GC_GUARD(copy);
    return copy;
}

std::string to_text(Raw raw) {
    return copy_string(RB_TYPE_P(raw, RUBY_T_STRING) ? raw : protect([&] { return rb_obj_as_string(raw); }));
}

std::vector<Value> to_elements(Raw raw) {
    // An Array, such as the copy from coerce_elements, comes back as it is, without a call of
    // to_ary.
    const Value array(protect([&] { return rb_convert_type(raw, RUBY_T_ARRAY, "Array", "to_ary"); }));
    std::vector<Value> elements;
    for (long i = 0; i < RARRAY_LEN(array.raw()); ++i)
        elements.emplace_back(rb_ary_entry(array.raw(), i));
    return elements;
}

Raw from_integer(int64_t number) {
    // A Fixnum needs no allocation, so only numbers outside -2**62..2**62 - 1 pay for protect.
    return RB_FIXABLE(number) ? RB_LONG2FIX(number) : protect([&] { return rb_int2big(number); });
}

Raw from_unsigned(uint64_t number) {
    return protect([&] { return rb_uint2inum(number); });
}

Raw from_double(double number) {
    return protect([&] { return rb_float_new(number); });
}

Raw from_string(std::string_view text) {
    // The bytes are copied and marked as UTF-8, without a check that they are valid.
    return protect([&] { return rb_utf8_str_new(text.data(), static_cast<long>(text.size())); });
}

Value new_array() {
    return Value(protect([] { return rb_ary_new(); }));
}

void append(const Value& array, Raw element) {
    protect([&] { return rb_ary_push(array.raw(), element); });
}

} // namespace Tessarine::Native
