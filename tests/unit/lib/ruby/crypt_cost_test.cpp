#include <gtest/gtest.h>

#include "lib/ruby/crypt_cost.h"

namespace {

TEST(CryptCostTest, ASettingAboveItsMethodsCeilingIsRefusedByName) {
    struct Case {
        const char* setting;
        const char* refusal;
    };
    static const Case CASES[] = {
        {"$6$rounds=600000$salt$", ""},
        {"$6$rounds=600001$salt$", "crypt: $6$ takes at most 600000 rounds"},
        {"$5$rounds=400000$salt$", ""},
        {"$5$rounds=999999999999999999999999$salt$", "crypt: $5$ takes at most 400000 rounds"},
        // The library would read these as huge numbers, or refuse them: either way they are not hashed here.
        {"$sha1$+250001$salt$", "crypt: $sha1$ takes at most 250000 rounds"},
        {"$sha1$-1$salt$", "crypt: $sha1$ takes at most 250000 rounds"},
        {"$sha1$250000$salt$", ""},
        {"$sha1$$salt$", ""},
        // SunMD5 reads its count after either.
        {"$md5,rounds=300001$salt$", "crypt: $md5$ takes at most 300000 rounds"},
        {"$md5$rounds=300001$salt$", "crypt: $md5$ takes at most 300000 rounds"},
        {"$md5$rounds=4294967295$salt$", "crypt: $md5$ takes at most 300000 rounds"},
        {"$md5$rounds=300000$salt$", ""},
        {"$md5$salt$", ""},
        {"$2b$13$abcdefghijklmnopqrstuu", ""},
        {"$2b$14$abcdefghijklmnopqrstuu", "crypt: the cost of $2b$ is at most 13"},
        {"$2y$31$abcdefghijklmnopqrstuu", "crypt: the cost of $2y$ is at most 13"},
        {"$2a$99$", "crypt: the cost of $2a$ is at most 13"},
        // 2**24 - 1 rounds of DES, 5,000,000 and 5,000,001.
        {"_zzzzsalt", "crypt: _ takes at most 5000000 rounds"},
        {"_.h2Hsalt", ""},
        {"_/h2Hsalt", "crypt: _ takes at most 5000000 rounds"},
        // N = 2**14, r = 32, p = 1 (the library's default), then p = 2.
        {"$7$CU..../....salt", ""},
        {"$7$CU..../0...salt", "crypt: $7$ takes at most 524288 N*r*p"},
        {"$7$zU..../....salt", "crypt: $7$ takes at most 524288 N*r*p"},
        // N = 2**12 and r = 32 (the default), r = 64 in two characters, then p = 2, t = 1 and t = 3.
        {"$y$j9T$salt", ""},
        {"$gy$j9kD$salt", ""},
        {"$y$j9kD..$salt", ""},
        {"$y$jAkD..$salt", "crypt: $y$ takes at most 524288 N*r*p*(t+1)"},
        {"$y$j9kD/.$salt", ""},
        {"$y$j9kD/0$salt", "crypt: $y$ takes at most 524288 N*r*p*(t+1)"},
        {"$gy$jzzzzzzzzzzzz$salt", "crypt: $gy$ takes at most 524288 N*r*p*(t+1)"},
        // Fixed costs, and settings that the library refuses itself.
        {"$1$salt$", ""},
        {"$3$", ""},
        {"ab", ""},
        {"$y$j", ""},
        {"$7$C", ""},
        {"$2b$1", ""},
    };
    for (const auto& [setting, refusal] : CASES)
        EXPECT_STREQ(CryptCost::refusal(setting, 8).text, refusal) << setting;
}

// A round of these hashes the key too: a ceiling holds for short keys and falls as the key grows past them.
TEST(CryptCostTest, ALongKeyLowersTheCeilingOfTheMethodsThatHashItEachRound) {
    struct Case {
        const char* setting;
        size_t key_bytes;
        const char* refusal;
    };
    static const Case CASES[] = {
        {"$5$rounds=400000$salt$", 16, ""},
        {"$5$rounds=400000$salt$", 17, "crypt: $5$ takes at most 394029 rounds with a key of 17 bytes"},
        {"$5$rounds=47058$salt$", 511, ""},
        {"$5$rounds=47059$salt$", 511, "crypt: $5$ takes at most 47058 rounds with a key of 511 bytes"},
        {"$6$rounds=113911$salt$", 511, ""},
        {"$6$rounds=113912$salt$", 511, "crypt: $6$ takes at most 113911 rounds with a key of 511 bytes"},
        {"$sha1$62783$salt$", 511, ""},
        {"$sha1$62784$salt$", 511, "crypt: $sha1$ takes at most 62783 rounds with a key of 511 bytes"},
        // Any length the library might be given is counted without wrapping.
        {"$5$rounds=1000$salt$", SIZE_MAX,
         "crypt: $5$ takes at most 0 rounds with a key of 18446744073709551615 bytes"},
        // The key costs nothing that counts to the others, nor to the library's default count.
        {"$md5$rounds=300000$salt$", 511, ""},
        {"_.h2Hsalt", 511, ""},
        {"$2b$13$abcdefghijklmnopqrstuu", 511, ""},
        {"$5$salt$", 511, ""},
    };
    for (const auto& [setting, key_bytes, refusal] : CASES)
        EXPECT_STREQ(CryptCost::refusal(setting, key_bytes).text, refusal) << setting << " " << key_bytes;
}

} // namespace
