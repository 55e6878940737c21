#include <gtest/gtest.h>

#include "lib/live/bindings/bindings.h"
#include "lib/live/installed_apps.h"
#include "lib/live/program.h"
#include "lib/net/http_request.h"
#include "lib/net/net_operation.h"
#include "lib/net/ping.h"
#include "lib/net/tcp_connection.h"
#include "lib/net/time_query.h"
#include "lib/net/udp_socket.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/desktop/installs.h"
#include "tests/support/desktop/shared_globals.h"
#include "tests/support/lan/networked_desktop.h"

// The sanitizer's count of the bytes allocated and not yet freed.
extern "C" size_t __sanitizer_get_current_allocated_bytes();

namespace {

struct NetworkBindings : testing::Test, NetworkedDesktop {
    NetworkBindings() {
        share();
        Bindings::install();
    }

    // What the globals keep of this test's network is let go with it.
    ~NetworkBindings() override { share(); }

    static void share() {
        share_globals({"$closed", "$connection", "$grabbed", "$held", "$op", "$outcomes", "$ping", "$programs", "$ran",
                       "$socket", "$systems", "$tried", "$ways"});
    }

    // The value as Ruby shows it, or the class of what was raised.
    static std::string result_of(const std::string& code) {
        std::string result;
        const auto error = attempt([&] { result = Tessarine::eval("net = Velmar.net; " + code).inspect(); });
        return error ? error->class_name() : result;
    }

    // What a program of its own, or of the mark, ends with: its last value, or what it raised.
    std::string run(const std::string& code, Tessarine::ProgramOwner::Held mark = Tessarine::ProgramOwner::make()) {
        const auto program = std::make_shared<Program>("run", code, std::weak_ptr<OutputSink>(), std::move(mark));
        program->start();
        EXPECT_TRUE(advance_until([&] { return program->done(); }));
        return program->state() == Program::State::FINISHED
                   ? program->value()
                   : fmt::format("{}: {}", program->error_class(), program->error_message());
    }
};

TEST_F(NetworkBindings, RunOperationsAndConnections) {
    names = {{"a", SERVER}};
    answers_pings = true;
    web_server = [](const std::string&) { return "HTTP/1.0 200 OK\r\nX: y\r\n\r\nhello"; };
    const std::pair<std::string, std::string> cases[] = {
        {"net.fetch('http://a')", R"("hello")"},
        {"net.names.transform_values { IPv4.text(_1) }", R"({"a"=>"93.184.216.34"})"},
        {"net.wait_for(HttpRequest.new(net, 'http://a')).headers", R"({"x"=>"y"})"},
        {"net.wait_for(net.start(Ping.new(net, 'a', 2))).answers", "2"},
        {"net.wait_for(DnsLookup.new(net, 'b')).then { [_1.address, _1.error] }", R"([-1, "there is no b"])"},
        {"c = net.connect(1, 80); c.write('x'); net.poll until c.remote_finished?; c.received[-5..]", R"("hello")"},
        {"s = net.open_udp(9); s.send_to(net.dns_server, 53, [0] * 13); net.poll; s.take.source_port", "53"},
        {"net.fetch('http://b')", "IOError"}};
    for (const auto& [code, result] : cases)
        EXPECT_EQ(result_of(code), result) << code;
}

TEST_F(NetworkBindings, ReachTheCaptureAndDescribeItsFrames) {
    const std::pair<std::string, std::string> cases[] = {
        {"net.capture.recording?", "false"},
        {"c = net.capture; c.watch; net.send_udp(9, IPv4::BROADCAST, 53, []); c.after(0).map(&:number)", "[1]"},
        {"f = net.capture.after(0)[0]; [f.direction, f.outgoing?, f.protocol, f.bytes.size]",
         R"(["out", true, "UDP", 42])"},
        {"net.capture.after(0)[0].summary", R"("port 9 → 53, 0 bytes")"},
        {"c = net.capture; c.clear; [c.after(0), c.count]", "[[], 1]"},
        {"c = net.capture; c.unwatch; c.record(false, [1]); c.after(0)[0].then { [_1.number, _1.protocol] }",
         R"([2, "Ethernet"])"},
        {"net.capture.record(false, [256])", "RangeError"}};
    for (const auto& [code, result] : cases)
        EXPECT_EQ(result_of(code), result) << code;
}

TEST_F(NetworkBindings, CheckTheirArguments) {
    const std::pair<std::string, std::string> cases[] = {
        {"net.connect(1, 65536)", "RangeError"},
        {"net.send_echo(-1, 0, 0)", "RangeError"},
        {"net.send_udp(1, 2, 3, [256])", "RangeError"},
        {"net.open_udp(1).send_to(2, 3, [0] * 1473)", "ArgumentError"},
        {"net.send_tcp(net.connect(1, 2), 0, 0, [1], [])", "ArgumentError"},
        {"net.send_tcp(net.connect(1, 2), 0, 0, [1] * 44, [])", "ArgumentError"},
        {"net.start(nil)", "TypeError"},
        {"net.watch_echoes(DnsLookup.new(net, 'a'))", "TypeError"},
        {"Ping.new(nil, 'a', 1)", "TypeError"},
        {"net.connect(1, 2).tap(&:close).write('x')", "IOError"},
        {"net.open_udp(50210).tap(&:close).send_to(2, 7781, [1])", "IOError"}};
    for (const auto& [code, result] : cases)
        EXPECT_EQ(result_of(code), result) << code;
}

// A program killed while it waits for the network is never unwound. Whatever the call, the operation that it waited
// for is cancelled and let go once the collector takes the program's stack, with the connection and the megabyte of
// answer that a server which never finishes has sent. The DNS server is silent. The first kill of each also makes what
// the ones after it share.
TEST_F(NetworkBindings, AProgramKilledWhileItWaitsKeepsNothing) {
    static constexpr int KILLS = 4;
    closes_connections = false;
    web_server = [](const std::string&) {
        return "HTTP/1.0 200 OK\r\nContent-Length: 1000000\r\n\r\n" + std::string(999'000, 'x');
    };
    const auto kill_waiting = [&](const char* wait, const char* operation) {
        const std::weak_ptr<NetOperation> waited = [&]() -> std::shared_ptr<NetOperation> {
            const auto made = Tessarine::eval(fmt::format("net = Velmar.net; $op = {}", operation));
            return made.raw() == Tessarine::RAW_NIL ? nullptr : made.as<std::shared_ptr<NetOperation>>();
        }();
        // The program is the one that made the operation, as only its own is waited for.
        const auto program =
            std::make_shared<Program>("run", fmt::format("net = Velmar.net; op = $op; $op = nil; {}", wait),
                                      std::weak_ptr<OutputSink>(), sched().running_program());
        program->start();
        advance(60);
        // What the call keeps is not taken while the call lasts.
        Tessarine::collect_garbage();
        advance(2);
        ASSERT_FALSE(program->done()) << program->error_class() << program->error_message();
        sched().kill(sched().tasks().back()->pid());
        ASSERT_TRUE(advance_until([&] { return program->done(); }));
        Tessarine::collect_garbage();
        advance(2);
        EXPECT_TRUE(waited.expired());
        EXPECT_TRUE(advance_until([&] { return network.connections().empty(); }));
        take();
    };
    const std::pair<const char*, const char*> cases[] = {
        {"net.fetch('http://10.0.2.2/' + 'x' * 1000)", "nil"},
        {"net.wait_for(op)", "HttpRequest.new(net, 'http://10.0.2.2')"},
        {"net.wait_for(net.start(op))", "Ping.new(net, '10.0.2.2', 1000)"},
        {"net.wait_for(op)", "DnsLookup.new(net, 'a')"}};
    for (const auto& [wait, operation] : cases) {
        SCOPED_TRACE(fmt::format("{} of {}", wait, operation));
        kill_waiting(wait, operation);
        Tessarine::collect_garbage();
        const size_t before = __sanitizer_get_current_allocated_bytes();
        for (int kill = 0; kill < KILLS; ++kill)
            kill_waiting(wait, operation);
        Tessarine::collect_garbage();
        EXPECT_LT(__sanitizer_get_current_allocated_bytes(), before + 64 * KIB);
    }
}

// Whatever its number, a program's code reaches the system's socket by neither way.
TEST_F(NetworkBindings, LeaveTheSystemsSocketsAlone) {
    const auto systems = network.open_udp(68);
    EXPECT_EQ(result_of("net.open_udp(68)"), "IOError");
    EXPECT_EQ(result_of("net.close_udp(68)"), "IOError");
    EXPECT_EQ(network.udp_socket(68), systems);
}

// Two programs, each a task of its own, and the first one's lines that are one program as a prompt's are: the second
// finds none of the first's socket, connection and ping in ObjectSpace and reaches them by no way, whether it names the
// port or is handed them, while the first's later line and a fiber that it hands to the scheduler are a part of it and
// reach them. Once the first has ended, the port is anybody's.
TEST_F(NetworkBindings, AProgramReachesOnlyWhatWorksForIt) {
    names = {{"a", SERVER}};
    Tessarine::ProgramOwner::Held first = Tessarine::ProgramOwner::make();
    EXPECT_EQ(run("$socket = Velmar.net.open_udp(5000); $connection = Velmar.net.connect(1, 80); "
                  "$ping = Velmar.net.start(Ping.new(Velmar.net, '10.0.2.2', 1000)); $socket.port",
                  first),
              "5000");
    const std::string socket_refused = "IOError: port 5000 is another program's";
    const std::string connection_refused =
        fmt::format("IOError: port {} is another program's",
                    Tessarine::eval("$connection").as<std::shared_ptr<TcpConnection>>()->local_port());
    const std::pair<std::string, std::string> cases[] = {
        {"Velmar.net.open_udp(5000)", socket_refused},
        {"Velmar.net.close_udp(5000)", socket_refused},
        {"Velmar.net.send_udp(5000, Velmar.net.dns_server, 53, [0] * 13)", socket_refused},
        {"ObjectSpace.each_object(UdpSocket).count + ObjectSpace.each_object(TcpConnection).count", "0"},
        {"$socket.close", socket_refused},
        {"$socket.send_to(Velmar.net.dns_server, 53, [0] * 13)", socket_refused},
        {"$socket.take", socket_refused},
        {"$connection.write('x')", connection_refused},
        {"$connection.received", connection_refused},
        {"$connection.close", connection_refused},
        {"$connection.abort", connection_refused},
        {"Velmar.net.send_tcp($connection, 0, 4, [], [])", connection_refused},
        {"$ping.cancel", "IOError: the operation is another program's"},
        {"$ping.step", "IOError: the operation is another program's"},
        {"Velmar.net.unwatch_echoes($ping)", "IOError: the operation is another program's"},
        {"Velmar.net.start($ping)", "IOError: the operation is another program's"},
        {"Velmar.net.wait_for($ping)", "IOError: the operation is another program's"}};
    for (const auto& [code, result] : cases)
        EXPECT_EQ(run(code), result) << code;
    EXPECT_EQ(network.udp_socket(5000), Tessarine::eval("$socket").as<std::shared_ptr<UdpSocket>>());
    EXPECT_EQ(run("$socket.send_to(Velmar.net.dns_server, 53, [0] * 13); Tessarine.pause until $socket.waiting?; "
                  "$socket.take.source_port",
                  first),
              "53");
    EXPECT_EQ(run("$connection.write('x'); $connection.abort; $ping.cancel; [$connection.failed?, $ping.done?]", first),
              "[true, true]");
    EXPECT_EQ(run("Velmar.sched.adopt('part', Fiber.new { $socket.close; $closed = true }); "
                  "Tessarine.pause until $closed; Velmar.net.open_udp(5000).port",
                  first),
              "5000");
    first.reset();
    EXPECT_EQ(run("$socket = $connection = $ping = nil; Velmar.net.open_udp(5000).port"), "5000");
}

// A finalizer counts in the share of the program that defined it, whether it runs while the program lives or after it
// has ended: a hundred that each open sockets until they are refused hold no more than one program may, and the next
// program still opens one.
TEST_F(NetworkBindings, AProgramsFinalizersCountInItsShare) {
    EXPECT_EQ(run("$held = []; $ran = 0; hold = proc { $ran += 1; loop { $held << Velmar.net.open_udp(Velmar.net."
                  "next_port) } rescue nil }; 100.times { ObjectSpace.define_finalizer(Object.new, hold) }; GC.start"),
              "nil");
    ASSERT_TRUE(advance_until([] { return Tessarine::eval("$ran").as<int64_t>() >= 3; }));
    advance(100);
    EXPECT_EQ(Tessarine::eval("$held.size").as<int64_t>(), Network::PORTS_OF_A_PROGRAM);
    EXPECT_EQ(run("Velmar.net.open_udp(Velmar.net.next_port).port >= 49152"), "true");
}

// The live apps that a program launches are programs of their own that count in its share: three windows that each
// open sockets until they are refused hold together what one program may, the program itself is refused, and a
// program in another Terminal still gets its whole share.
TEST_F(NetworkBindings, TheAppsThatAProgramLaunchesCountInItsShare) {
    files().write("grab.rb",
                  "class Grab < App\n  def title = 'Grab'\n  def draw(canvas)\n    return if @held\n"
                  "    @held = []\n    loop { @held << Velmar.net.open_udp(Velmar.net.next_port) } rescue nil\n"
                  "    ($grabbed ||= []) << @held.size\n  end\nend");
    ASSERT_EQ(install(*this, "grab.rb"), "Installed grab.rb: it is in the start menu and on the desktop");
    EXPECT_EQ(run("3.times { Velmar.launch('Grab') }; sleep 0.01 until $grabbed&.size == 3; "
                  "[$grabbed.sort, (Velmar.net.next_port rescue $!.class)]"),
              "[[0, 0, 4096], IOError]");
    EXPECT_EQ(run("held = []; loop { held << Velmar.net.open_udp(Velmar.net.next_port) } rescue held.size"), "4096");
}

// Every method bound on what a program owns, tried by another program on the program's object and on the system's, then
// by the program itself and by anybody once it has ended: only the last two reach it, and a refusal leaves the object
// as it was. The table is checked against the methods that the classes have, so that none is bound without the check;
// only an object's identity, which every bound object compares by, tells nothing of it.
TEST_F(NetworkBindings, EveryWayToWhatAProgramOwnsAsksWhoCalls) {
    names = {{"a", SERVER}};
    const std::pair<const char*, const char*> ways[] = {
        {"NetOperation#done?", "done?"},
        {"NetOperation#failed?", "failed?"},
        {"NetOperation#error", "error"},
        {"NetOperation#messages", "messages"},
        {"NetOperation#step", "step"},
        {"DnsLookup#address", "address"},
        {"Ping#answered", "answered(0, 0)"},
        {"Ping#sent", "sent"},
        {"Ping#answers", "answers"},
        {"TimeQuery#seconds", "seconds"},
        {"TimeQuery#clock_ahead", "clock_ahead"},
        {"HttpRequest#url", "url"},
        {"HttpRequest#status", "status"},
        {"HttpRequest#headers", "headers"},
        {"HttpRequest#body", "body"},
        {"UdpSocket#port", "port"},
        {"UdpSocket#send_to", "send_to(Velmar.net.dns_server, 53, [0] * 13)"},
        {"UdpSocket#waiting?", "waiting?"},
        {"UdpSocket#take", "take"},
        {"TcpConnection#open?", "open?"},
        {"TcpConnection#failed?", "failed?"},
        {"TcpConnection#remote_finished?", "remote_finished?"},
        {"TcpConnection#gone?", "gone?"},
        {"TcpConnection#serves?", "serves?(1, 2, 3)"},
        {"TcpConnection#local_port", "local_port"},
        {"TcpConnection#remote", "remote"},
        {"TcpConnection#remote_port", "remote_port"},
        {"TcpConnection#receive_next", "receive_next"},
        {"TcpConnection#received", "received"},
        {"TcpConnection#error", "error"},
        {"TcpConnection#write", "write('x')"},
        {"TcpConnection#close", "close"},
        {"TcpConnection#abort", "abort"},
        {"UdpSocket#close", "close"},
        {"NetOperation#cancel", "cancel"}};
    std::string table;
    for (const auto& [name, call] : ways)
        table += fmt::format("'{}' => ->(o) {{ o.{} }}, ", name, call);
    Tessarine::eval("$ways = {" + table + "}");
    EXPECT_EQ(result_of("[NetOperation, DhcpClient, DnsLookup, Ping, TimeQuery, HttpRequest, UdpSocket, TcpConnection]"
                        ".flat_map { |c| (c.instance_methods(false) - %i[== eql? hash]).map { |m| \"#{c}##{m}\" } "
                        "}.sort - $ways.keys"),
              "[]");

    Tessarine::ProgramOwner::Held owner = Tessarine::ProgramOwner::make();
    EXPECT_EQ(run(R"(net = Velmar.net; $programs = {
                       'NetOperation' => net.start(HttpRequest.new(net, 'http://a')),
                       'DnsLookup' => net.start(DnsLookup.new(net, 'a')), 'Ping' => net.start(Ping.new(net, 'a', 1000)),
                       'TimeQuery' => net.start(TimeQuery.new(net, 'a')),
                       'HttpRequest' => net.start(HttpRequest.new(net, 'http://a')),
                       'UdpSocket' => net.open_udp(5000), 'TcpConnection' => net.connect(1, 80)}; nil)",
                  owner),
              "nil");
    Tessarine::call(Tessarine::eval("->(*made) { $systems = $programs.keys.zip(made).to_h }"), "call",
                    network.start<HttpRequest>("http://a"), network.start<DnsLookup>("a"),
                    network.start<Ping>("a", uint16_t{1000}), network.start<TimeQuery>("a"),
                    network.start<HttpRequest>("http://a"), network.open_udp(68), network.connect(1, 80));
    // Each way's name, and the refusal that it met, if any.
    Tessarine::eval(R"($outcomes = ->(objects) do
                         $ways.map do |name, way|
                           way.(objects[name[/\w+/]])
                           "#{name}: reached"
                         rescue IOError => e
                           "#{name}: #{e.message.end_with?("another program's", "the system's use") ? e.message : 'reached'}"
                         end
                       end)");
    const auto tried = [&](const char* objects, Tessarine::ProgramOwner::Held mark = Tessarine::ProgramOwner::make()) {
        run(fmt::format("$tried = $outcomes.({})", objects), std::move(mark));
        return Tessarine::eval("$tried").as<std::vector<std::string>>();
    };
    const auto connection_of = [&](const char* objects) {
        return Tessarine::eval(fmt::format("{}['TcpConnection']", objects)).as<std::shared_ptr<TcpConnection>>();
    };
    const auto all = [&](const std::function<std::string(std::string_view name)>& outcome) {
        std::vector<std::string> outcomes;
        for (const auto& [name, call] : ways)
            outcomes.push_back(fmt::format("{}: {}", name, outcome(name)));
        return outcomes;
    };
    const auto refused = [&](const char* objects, uint16_t socket_port, std::string_view whose) {
        const uint16_t connection_port = connection_of(objects)->local_port();
        return all([&](std::string_view name) {
            const std::string what = name.starts_with("UdpSocket")       ? fmt::format("port {}", socket_port)
                                     : name.starts_with("TcpConnection") ? fmt::format("port {}", connection_port)
                                                                         : "the operation";
            return fmt::format("{} is {}", what, whose);
        });
    };
    const auto reached = all([](std::string_view) { return "reached"; });

    EXPECT_EQ(tried("$programs"), refused("$programs", 5000, "another program's"));
    EXPECT_EQ(tried("$systems"), refused("$systems", 68, "in the system's use"));
    EXPECT_EQ(network.udp_socket(5000), Tessarine::eval("$programs['UdpSocket']").as<std::shared_ptr<UdpSocket>>());
    EXPECT_FALSE(connection_of("$programs")->failed());
    EXPECT_EQ(tried("$programs", owner), reached);
    EXPECT_TRUE(connection_of("$programs")->failed());
    owner.reset();
    EXPECT_EQ(tried("$programs"), reached);
}

} // namespace
