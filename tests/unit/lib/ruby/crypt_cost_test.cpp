#include <gtest/gtest.h>

#include "lib/ruby/crypt_cost.h"

namespace {

TEST(CryptCostTest, ASettingAboveItsMethodsCeilingIsRefusedByName) {
    struct Case {
        const char* setting;
        const char* refusal;
    };
    static const Case CASES[] = {
        {"$6$rounds=1000000$salt$", ""},
        {"$6$rounds=1000001$salt$", "crypt: $6$ takes at most 1000000 rounds"},
        {"$5$rounds=999999999999999999999999$salt$", "crypt: $5$ takes at most 1000000 rounds"},
        // The library would read these as huge numbers, or refuse them: either way they are not hashed here.
        {"$sha1$+300001$salt$", "crypt: $sha1$ takes at most 300000 rounds"},
        {"$sha1$-1$salt$", "crypt: $sha1$ takes at most 300000 rounds"},
        {"$sha1$300000$salt$", ""},
        {"$sha1$$salt$", ""},
        {"$md5,rounds=300001$salt$", "crypt: $md5$ takes at most 300000 rounds"},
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
        EXPECT_EQ(CryptCost::refusal(setting).value_or(""), refusal) << setting;
}

} // namespace
