/*
 * Types network commands into a terminal on a test desktop with a simulated network, and compares
 * the rows printed. The helpers clear the screen after reading it, so each check sees just what
 * came after the last one. A command that stops another also shows the "^C" or count of the one
 * stopped.
 */
#include <gmock/gmock.h>

#include "apps/terminal/terminal.h"
#include "lib/base/text.h"
#include "lib/net/time_query.h"
#include "lib/net/weather/weather_report.h"
#include "tests/support/lan/networked_desktop.h"

namespace {

using testing::ElementsAre, testing::EndsWith, testing::SizeIs, testing::StartsWith;

struct NetworkCommands : testing::Test, NetworkedDesktop {
    // Members are initialised before this body runs, so the terminal is already open. The width
    // keeps long output in one row, since rows wrap at the window's edge.
    NetworkCommands() { resize({1200, 440}); }

    // What was printed since the last call, without the echoes of commands.
    std::vector<std::string> printed() {
        std::vector<std::string> texts;
        const auto& lines = terminal->shell().screen().lines();
        for (int row = 0; row < lines.size(); ++row)
            if (!lines[row].text.starts_with("ruby> "))
                texts.push_back(lines[row].text);
        // Clearing the screen is what makes the next call start from here.
        press("ctrl+l");
        return texts;
    }

    // Drops earlier output, then waits for the network job to end. A listening tcpdump does not
    // count as such a job, so this returns while it goes on.
    std::vector<std::string> output_of(const std::string& line) {
        printed();
        type(line + "\n");
        EXPECT_TRUE(advance_until([&] { return !terminal->shell().has_job(TerminalJob::Kind::NETWORK); }));
        return printed();
    }

    std::shared_ptr<Terminal> terminal = open<Terminal>();
};

TEST_F(NetworkCommands, AllSayWhenThereIsNoCard) {
    unplug();
    for (const char* command : {"ifconfig", "ping", "host a", "curl a", "weather", "ntp", "tcpdump"})
        EXPECT_THAT(output_of(command), ElementsAre("No network card.")) << command;
}

TEST_F(NetworkCommands, IfconfigShowsWhatIsKnown) {
    EXPECT_THAT(output_of("ifconfig"),
                ElementsAre("card      fake, 52:54:00:12:34:56", "address   10.0.2.15", "netmask   255.255.255.0",
                            "gateway   10.0.2.2", "DNS       10.0.2.3", "frames    0 in, 0 out"));
    network.configure({});
    EXPECT_THAT(output_of("ifconfig"), ElementsAre(testing::_, "address   none yet (asking by DHCP)", testing::_));
}

TEST_F(NetworkCommands, CtrlCOrTheNextCommandStopsAnOperation) {
    output_of("");
    type("ping\n");
    skip(100);
    press("ctrl+c");
    EXPECT_THAT(printed(), ElementsAre("PING 10.0.2.2 (10.0.2.2)", "2 sent, 0 answered", "^C"));
    type("curl a\n");
    // Set once curl is already looking up the name; ntp's own server stays unknown.
    names = {{"a", SERVER}};
    EXPECT_THAT(output_of("ntp"), ElementsAre("^C", "there is no " + std::string(TimeQuery::USUAL_SERVER)));
    EXPECT_THAT(output_of("host a"), ElementsAre("a has the address 93.184.216.34"));
}

TEST_F(NetworkCommands, CurlAndWeatherPrintTheAnswer) {
    names = {{std::string(WeatherReport::HOST), SERVER}};
    std::string page, asked;
    // Keeps the request, then answers with whatever the page holds at that moment.
    web_server = [&](const std::string& request) { return asked = request, page; };

    // The body is 9 bytes: 5 up to its blank line, then 4. Blank lines are not printed.
    page = "HTTP/1.0 404 No\r\n\r\na\r\n\r\nb\xFF\n\n";
    EXPECT_THAT(output_of("curl 10.0.2.2/x"), ElementsAre("HTTP 404, 9 bytes", "a", "b\xFF"));
    // 200 lines and the note make 201 rows; a 200 status prints no row of its own.
    page = "HTTP/1.0 200 OK\r\n\r\n" + Text::repeat("x\n", 201);
    EXPECT_THAT(output_of("curl http://10.0.2.2"), testing::AllOf(SizeIs(201), testing::Contains("... 1 more lines")));
    EXPECT_THAT(output_of("curl ftp://x"), ElementsAre("not a web address: ftp://x"));

    page = "HTTP/1.0 200 OK\r\n\r\n<p>\n<div class=\"term-container\">New York: Fog, &#43;3</div>";
    EXPECT_THAT(output_of("weather New  York"), ElementsAre("New York: Fog, +3"));
    // Unescaped, the format is "%l: %C, %t"; the two typed spaces become one plus.
    EXPECT_THAT(asked, StartsWith("GET /New+York?format=%25l%3A+%25C,+%25t "));
}

TEST_F(NetworkCommands, TcpdumpPrintsWhatPassesUntilItIsStopped) {
    EXPECT_THAT(output_of("tcpdump arp out"), ElementsAre(StartsWith("Listening on the network card.")));
    // The echo first needs the gateway's hardware address, hence the ARP request; the filter hides
    // the reply.
    network.send_echo(GATEWAY, 1, 1);
    advance(2);
    EXPECT_THAT(printed(), ElementsAre(EndsWith(" out ARP   10.0.2.15 → 10.0.2.2  Who has 10.0.2.2? Tell 10.0.2.15")));
    EXPECT_THAT(output_of("tcpdump WHAT"), ElementsAre("1 frame printed.", StartsWith("tcpdump: what is “what”?")));
    EXPECT_FALSE(network.capture().recording());

    output_of("tcpdump");
    // A bare tcpdump stops the running one without starting another, so the next call listens
    // again and closing must end that.
    EXPECT_THAT(output_of("tcpdump"), ElementsAre("0 frames printed."));
    output_of("tcpdump");
    close();
    EXPECT_FALSE(network.capture().recording());
}

} // namespace
