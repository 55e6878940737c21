/*
 * Checks the arithmetic helpers where their ranges end: rounding of negative quotients,
 * conversions that saturate, comparisons between integers and reals, and byte access near the end
 * of a buffer. The two generators are held to fixed outputs for fixed seeds, so a change to their
 * sequence fails here. No test depends on another.
 */
#include <gtest/gtest.h>

#include "lib/base/bytes.h"
#include "lib/base/dice.h"
#include "lib/base/number.h"
#include "lib/base/numbers.h"
#include "lib/base/split_mix64.h"

namespace {

TEST(Numbers, DivisionRoundsTowardMinusInfinity) {
    const struct {
        int dividend, divisor, quotient, remainder;
    } cases[] = {{7, 2, 3, 1}, {-7, 2, -4, 1}, {7, -2, -4, -1}, {-7, -2, 3, -1}, {-6, 2, -3, 0}};
    for (const auto& [dividend, divisor, quotient, remainder] : cases) {
        // The remainder takes the divisor's sign: 7 by -2 gives -4 and -1, since -4 * -2 - 1 = 7.
        EXPECT_EQ(floor_div(dividend, divisor), quotient);
        EXPECT_EQ(floor_mod(dividend, divisor), remainder);
    }
    // Adding 4095 before dividing would wrap in 32 bits and give 0.
    EXPECT_EQ(ceil_div(UINT32_MAX, 4096u), 1u << 20);
}

TEST(Numbers, ConversionsSaturate) {
    EXPECT_EQ(saturate<int>(1e300), INT32_MAX);
    // This real is 2**63, one more than INT64_MAX, so a plain cast would be undefined.
    EXPECT_EQ(saturate<int64_t>(9223372036854775808.0), INT64_MAX);
    EXPECT_EQ(saturate<int>(-2.9), -2);
    EXPECT_EQ(saturate<int>(std::nan("")), 0);
    EXPECT_EQ(saturate<uint8_t>(-1), 0);
}

TEST(Number, KeepsItsKindAndComparesExactly) {
    constexpr int64_t BIG = (int64_t{1} << 53) + 1; // the nearest double is 2**53
    EXPECT_TRUE((Number(3) + Number(4)).is_integer());
    EXPECT_FALSE((Number(3) + Number(0.5)).is_integer());
    EXPECT_EQ((Number(BIG) - Number(BIG - 1)).integer(), 1);
    EXPECT_GT(Number(BIG), Number(0x1p53));
    EXPECT_LT(Number(-BIG), Number(-0x1p53));
    EXPECT_LT(Number(4), Number(4.5));
    EXPECT_GT(Number(-4), Number(-4.5));
    EXPECT_EQ(Number(4), Number(4.0));
    // Converted to a double, INT64_MAX would round up to 2**63 and the two would compare equal.
    EXPECT_LT(Number(INT64_MAX), Number(0x1p63));
    EXPECT_FALSE(Number(0) == Number(NAN));
    EXPECT_FALSE(Number(0) < Number(NAN) || Number(0) > Number(NAN));
    // Where Ruby's would grow, it becomes a real.
    const Number beyond = Number(INT64_MAX) + Number(1);
    EXPECT_FALSE(beyond.is_integer());
    EXPECT_EQ(beyond.real(), 0x1p63);
    EXPECT_FALSE((Number(INT64_MIN) * Number(-1)).is_integer());
}

TEST(Bytes, BothOrdersAreCheckedAgainstTheEnd) {
    ByteVector bytes(5);
    Bytes::write_be<uint32_t>(bytes, 1, 0x01020304);
    EXPECT_EQ(Bytes::read_le<uint32_t>(bytes, 1), 0x04030201u);
    // Four bytes from offset 2 would end at 6, past the 5 there are.
    EXPECT_THROW(Bytes::read_be<uint32_t>(bytes, 2), IndexError);
    // SIZE_MAX + 2 wraps round to 1, so a check of that sum against the size would let this
    // through.
    EXPECT_THROW(Bytes::read_be<uint16_t>(bytes, SIZE_MAX), IndexError);
}

TEST(SplitMix64, GivesThePublishedSequence) {
    SplitMix64 generator(1234567);
    for (const uint64_t expected : {6457827717110365317u, 3203168211198807973u, 9817491932198370423u})
        EXPECT_EQ(generator.next(), expected);
}

} // namespace

TEST(Dice, FollowsItsSequenceWhateverTheLimits) {
    Dice dice(1 + (int64_t{1} << 31));
    EXPECT_EQ(dice.roll(10), 4);
    EXPECT_EQ(dice.between(-2, 9'999'997), 1474224 - 2);

    Dice sideless(1);
    try {
        sideless.roll(0);
        ADD_FAILURE() << "no sides, and no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.describe(), "ZeroDivisionError: divided by 0");
    }
    // Taken after the roll that threw, so this also fixes the state that a failed roll leaves
    // behind.
    EXPECT_EQ(sideless.step(), 377401575);
    EXPECT_THROW(sideless.between(3, 2), Error);
    // -6 is 4 - 10: a negative limit gives a result with its own sign, as floor_mod does.
    EXPECT_EQ(Dice(1).roll(-10), -6);
}
