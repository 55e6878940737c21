/*
 * Starts network operations and attaches a follower to each, which reports on the terminal while
 * the operation runs. Commands that need the card go through has_card() first, so without one they
 * print a notice and start nothing. The single operations share follow(), the two HTTP commands
 * share follow_request(), and tcpdump() manages a capture job of its own kind, which can be
 * replaced or stopped by name.
 */
#include "apps/terminal/network_commands.h"

#include "apps/terminal/frame_dump.h"
#include "apps/terminal/operation_follower.h"
#include "apps/terminal/terminal_shell.h"
#include "lib/net/network.h"
#include "lib/net/ping.h"
#include "lib/net/time_query.h"
#include "lib/net/weather/weather_report.h"
#include "lib/system/velmar.h"

namespace NetworkCommands {
namespace {

using Kind = TerminalJob::Kind;

constexpr int PINGS = 4;
constexpr std::string_view WEATHER_FORMAT = "%l: %C, %t";

// Says so if there is none.
bool has_card(TerminalShell& shell) {
    if (!Velmar::net().present())
        shell.screen().puts_line("No network card.", Theme::YELLOW);
    return Velmar::net().present();
}

std::string first_or(const CommandArguments& arguments, std::string otherwise) {
    return arguments.words.empty() ? otherwise : arguments[0];
}

// The caller names the operation's type, and the arguments go on to its start in the order given:
// ping passes a host and a count, host just a name. The card is tested before the operation is
// started.
template <typename Operation, typename... Arguments>
void follow(TerminalShell& shell, Arguments... arguments) {
    if (has_card(shell))
        shell.start(Kind::NETWORK,
                    std::make_unique<OperationFollower>(shell.screen(), Velmar::net().start<Operation>(arguments...)));
}

// The excerpt picks what is shown of the body: curl passes all of it on, weather only what
// WeatherReport::line makes of it.
void follow_request(TerminalShell& shell, const std::string& url, RequestFollower::Excerpt excerpt) {
    if (has_card(shell))
        shell.start(Kind::NETWORK,
                    std::make_unique<RequestFollower>(shell.screen(), Velmar::net().start<HttpRequest>(url), excerpt));
}

} // namespace

void ifconfig(TerminalShell& shell, const CommandArguments&) {
    if (!has_card(shell))
        return;
    const Network& network = Velmar::net();
    // Pads the label to ten columns, so that the values line up.
    const auto row = [&](std::string_view label, const std::string& value) {
        shell.screen().puts_line(fmt::format("{:10}{}", label, value));
    };
    row("card", network.card_text());
    // The addresses are shown only once the network is up; until then one line says that they are
    // being asked for.
    if (network.up()) {
        row("address", IPv4::text(network.address()));
        row("netmask", IPv4::text(network.netmask()));
        row("gateway", IPv4::text(network.gateway()));
        row("DNS", IPv4::text(network.dns_server()));
    } else {
        row("address", "none yet (asking by DHCP)");
    }
    row("frames", fmt::format("{} in, {} out", network.frames_in(), network.frames_out()));
}

void ping(TerminalShell& shell, const CommandArguments& arguments) {
    follow<Ping>(shell, first_or(arguments, IPv4::text(Velmar::net().gateway())), PINGS);
}

void host(TerminalShell& shell, const CommandArguments& arguments) {
    follow<DnsLookup>(shell, arguments[0]);
}

void curl(TerminalShell& shell, const CommandArguments& arguments) {
    const std::string url = Text::contains(arguments[0], "://") ? arguments[0] : "http://" + arguments[0];
    follow_request(shell, url, [](std::string_view body) { return std::string(body); });
}

void weather(TerminalShell& shell, const CommandArguments& arguments) {
    // The words are joined again, so a place may have several: `weather New York` asks for "New
    // York".
    follow_request(shell, WeatherReport::address(arguments.joined(), WEATHER_FORMAT), WeatherReport::line);
}

void ntp(TerminalShell& shell, const CommandArguments& arguments) {
    follow<TimeQuery>(shell, first_or(arguments, TimeQuery::USUAL_SERVER));
}

void tcpdump(TerminalShell& shell, const CommandArguments& arguments) {
    // Must be asked before stop(), after which there would be no capture left to find. With one
    // running, a bare `tcpdump` just ends it and `tcpdump dns` replaces it; with none running, a
    // bare `tcpdump` starts one.
    const bool only_stops = shell.has_job(Kind::CAPTURE) && arguments.words.empty();
    shell.stop(Kind::CAPTURE);
    if (only_stops || !has_card(shell))
        return;
    const PacketFilter filter(arguments.joined());
    // By now an earlier capture has already been stopped, so a mistyped filter leaves none
    // running.
    if (!filter.problem().empty())
        return shell.screen().puts_line(
            fmt::format("tcpdump: what is “{}”? It knows: {}", filter.problem(), PacketFilter::WORDS), Theme::YELLOW);
    shell.start(Kind::CAPTURE, std::make_unique<FrameDump>(shell.screen(), Velmar::net().capture(), filter));
    shell.screen().puts_line("Listening on the network card. Ctrl+C or tcpdump stops; the Vovu app shows more.",
                             Theme::DIM);
}

} // namespace NetworkCommands
