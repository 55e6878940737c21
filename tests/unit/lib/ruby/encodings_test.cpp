/*
 * Runs one Ruby script through the interpreter and compares its answers line by line with a
 * recorded file, then feeds single lines to a prompt session and compares the exact replies.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "lib/base/text.h"
#include "lib/ruby/session.h"
#include "lib/ruby/tessarine.h"
#include "lib/ruby/value.h"
#include "tests/support/alone_in_this_process.h"

namespace {

std::string read(const std::string& name) {
    std::ifstream file(std::string(ENCODING_TABLE) + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The table that the booted test runs too, against what Linux's ruby answered to it.
TEST(Encodings, EveryEncodingAndConversionAnswersAsUnderLinux) {
    const std::string expected = read("linux.txt");
    // A file that cannot be opened reads as an empty string, so a wrong directory stops the test
    // here.
    ASSERT_FALSE(expected.empty());
    const std::string answered =
        Tessarine::eval(read("table.rb") + "\nlines.join(\"\\n\") + \"\\n\"").as<std::string>();
    const auto want = Text::split(expected, "\n"), got = Text::split(answered, "\n");
    // Stops at the shorter list, so that neither is read past its end; the sizes compared
    // afterwards catch lines missing or left over.
    for (size_t line = 0; line < std::min(want.size(), got.size()); ++line)
        EXPECT_EQ(got[line], want[line]);
    EXPECT_EQ(got.size(), want.size());
}

// An encoding once loaded stays loaded, and the table above loads them all.
TEST(Encodings, ThePromptShowsWhetherAnEncodingIsStillToBeLoaded) {
    if (!alone_in_this_process())
        return;
    const Tessarine::Session session;
    // The order matters: the last line makes Ruby load EUC-TW, after which the first would no
    // longer show (autoload).
    for (const auto& [line, reply] : std::initializer_list<std::pair<const char*, const char*>>{
             {"Encoding::EUC_TW", "=> #<Encoding:EUC-TW (autoload)>\nts> "},
             {"Encoding::UTF_32", "=> #<Encoding:UTF-32 (dummy) (autoload)>\nts> "},
             {"Encoding::IBM037", "=> #<Encoding:IBM037 (dummy)>\nts> "},
             {"''.force_encoding('EUC-TW').encoding", "=> #<Encoding:EUC-TW>\nts> "},
         })
        EXPECT_EQ(session.feed(line), reply) << line;
}

} // namespace
