/*
 * Carries a program's text into a web address and back out, first in parts and then as a whole.
 * The first two tests call the coding and the address reader directly; the last one runs on a test
 * desktop, where a link copied to the clipboard arrives again as if it had been opened. Its steps
 * depend on each other: copying is refused until an address has arrived, and the later notices
 * rest on the files written just before.
 */
#include <gtest/gtest.h>

#include "lib/desktop/host_link.h"
#include "lib/live/base64url.h"
#include "lib/live/share_address.h"
#include "lib/live/share_link.h"
#include "lib/storage/file_store.h"
#include "lib/ui/clipboard.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

TEST(Base64Url, MatchesRfc4648) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xFB\xFF\xBE", "-_--"},
    };
    for (const auto& [bytes, encoded] : vectors) {
        EXPECT_EQ(Base64Url::encode(bytes), encoded);
        EXPECT_EQ(Base64Url::decode(encoded), bytes);
        EXPECT_TRUE(Base64Url::is_valid("=" + encoded + "=="));
    }
    EXPECT_EQ(Base64Url::decode("+/-+"), "\xFB\xFF\xBE");
    for (const char* invalid : {"Z", "Zm9vY", "Zm 9v", "Zm9v\n"})
        EXPECT_FALSE(Base64Url::is_valid(invalid)) << invalid;
}

TEST(ShareAddress, ReadsParametersProgramsAndNames) {
    // The page ends at the question mark. Of two parameters with one name the first counts, and
    // case matters, so C=1 is passed over; %2B becomes a plus, a plus stays one, and the broken
    // escapes %zz and %4 are kept as they stand.
    const ShareAddress address("http://a/b&c=0?C=1&&c=%2B+%zz=%4#c=2&cc=3");
    EXPECT_EQ(address.page(), "http://a/b&c=0");
    EXPECT_EQ(address.parameter("c"), "++%zz=%4");
    EXPECT_EQ(address.parameter("cc"), "3");

    const auto carried = [](std::string_view bytes) { return ShareAddress::carrying("p", "n", bytes).program(); };
    EXPECT_EQ(carried("a\r\n\tb\rc\x01\x7F"
                      "é"),
              "a\n  b\ncé");
    for (const char* unreadable : {"", "\x01", "cut \xC3", "overlong \xE0\x80\xAF", "surrogate \xED\xA0\x80"})
        EXPECT_EQ(carried(unreadable), std::nullopt) << unreadable;

    const std::pair<std::string, std::string> names[] = {{"../../x.rb", "x.rb"},
                                                         {"my%20prog.rb", "myprog.rb"},
                                                         {"...", "shared.rb"},
                                                         {std::string(50, 'n'), std::string(40, 'n')}};
    for (const auto& [wanted, name] : names)
        EXPECT_EQ(ShareAddress("#name=" + wanted).file_name(), name);
}

TEST(ShareLink, CarriesAProgramThereAndBackWithoutRunningOrSavingIt) {
    TestDesktop desktop({.apps = {Apps::entry<App>("System Monitor"), Apps::entry<App>("Code")}});
    std::string opened;
    ShareLink::install({.open_shared = [&](const auto& name, const auto& text) { opened = name + ":" + text; }});
    EXPECT_EQ(ShareLink::copy("sum.rb", "p 1"), "Share links need Velmar in the browser");

    for (int arrival = 0; arrival < 2; ++arrival)
        ShareLink::arrive("http://host/\n\x1B?app=SYSTEM-monitor");
    EXPECT_EQ(desktop.wm().windows().size(), 1u);
    EXPECT_TRUE(desktop.machine().logged("share: the page is http://host/\\n\\e\n"));

    ShareLink::arrive("http://host/#old");
    EXPECT_EQ(ShareLink::copy("sum.rb", "p 1"), "Link to sum.rb copied (34 characters): paste it anywhere");
    EXPECT_EQ(Clipboard::text(), "http://host/#code=cCAx&name=sum.rb");
    // Without padding, 12266 bytes make 16355 characters: 4088 groups of three give 16352, and the
    // two bytes left give 3. The other 30 characters of the link bring it to 16385.
    EXPECT_EQ(ShareLink::copy("sum.rb", std::string(12'266, 'x')),
              "Too long to share: the link is 1 bytes over the 16384 that fit");

    desktop.files().write("sum.rb", "p 2");
    const auto names = desktop.files().names();
    ShareLink::arrive(Clipboard::text());
    EXPECT_EQ(opened, "sum2.rb:p 1");
    EXPECT_EQ(desktop.files().names(), names);

    // With the same text under that name nothing needs opening, so only a notice comes; with other
    // text, as above, the program got a free name instead.
    desktop.files().write("sum.rb", "p 1");
    ShareLink::arrive(Clipboard::text());
    EXPECT_EQ(desktop.last_notice(), "The link's program is your file sum.rb");
    ShareLink::arrive(Clipboard::text() + std::string(HostLink::ADDRESS_BYTES, '&'));
    EXPECT_EQ(desktop.last_notice(), "This link is too long for Velmar");
    ShareLink::install({});
}

} // namespace
