/*
 * Checks both hash functions against fixed results, SipHash over 15, 8 and 0 bytes and Crc32 over
 * nine digits.
 */
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "lib/base/crc32.h"
#include "lib/base/sip_hash.h"

namespace {

// The values that the definitions of both give for their examples.
TEST(Hashes, GiveTheValuesOfTheirDefinitions) {
    std::vector<uint8_t> bytes(15);
    std::iota(bytes.begin(), bytes.end(), 0);
    // The key's two words are the bytes 0 to 15 read in little-endian order, so key and message
    // count up alike.
    const SipHash::Key key{0x0706050403020100, 0x0F0E0D0C0B0A0908};
    EXPECT_EQ(SipHash::of(key, bytes), 0xA129CA6149BE45E5u);
    EXPECT_EQ(SipHash::of(key, std::span(bytes).first(8)), 0x93F5F5799A932462u);
    EXPECT_EQ(SipHash::of(key, {}), 0x726FDB47DD0E0E31u);
    const std::string_view digits = "123456789";
    EXPECT_EQ(Crc32::of({reinterpret_cast<const uint8_t*>(digits.data()), digits.size()}), 0xCBF43926u);
}

} // namespace
