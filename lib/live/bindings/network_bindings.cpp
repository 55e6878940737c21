#include "lib/live/bindings/bindings.h"
#include "lib/net/capture/packet_dissector.h"
#include "lib/net/dhcp_client.h"
#include "lib/net/http_request.h"
#include "lib/net/network.h"
#include "lib/net/ping.h"
#include "lib/net/tcp_connection.h"
#include "lib/net/time_query.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

using Tessarine::Class, Tessarine::Module, Tessarine::Value, Tessarine::Native::Kept, Tessarine::Native::Pinned;

// Addresses are numbers, and bytes are arrays of numbers. The types of the parameters check their ranges.
namespace {

template <typename Map>
Value to_hash(const Map& map) {
    std::vector<std::vector<Value>> pairs;
    for (const auto& [key, value] : map)
        pairs.push_back({Value::from(key), Value::from(value)});
    return Tessarine::call(Value::from(pairs), "to_h");
}

int64_t or_minus_one(std::optional<IpAddress> address) {
    return address ? int64_t{*address} : -1;
}

// A frame that is too long would be lost without a word.
ByteView at_most(size_t longest, const ByteVector& bytes) {
    if (bytes.size() > longest)
        throw ArgumentError("{} bytes do not fit, at most {} do", bytes.size(), longest);
    return bytes;
}

// In an interpreted task the 'net' task polls while the waiter yields; elsewhere the waiter halts, and polls itself. A
// task killed while it waits is never unwound, so a call that waits holds nothing on its frame that owns memory: what
// it needs is pinned or kept (object.h), which the collector takes with the stack, and its text is moved away.
Network::Waiter letting_time_pass() {
    return {.pause = [] { Velmar::sched().pause(); },
            .others_run = [] { return Velmar::sched().in_interpreted_task(); }};
}

// Whatever a program makes or reaches, it does as the program that runs now, whose share its ports come from.
template <typename Action>
auto as_program(Network& network, Action&& action) {
    return network.for_asker(Asker(Velmar::sched().running_program()->mark()), std::forward<Action>(action));
}

template <typename Object, typename... Arguments>
constexpr auto MAKE = [](Network& network, Arguments... arguments) {
    return as_program(network, [&] { return std::make_shared<Object>(network, arguments...); });
};

// The one check of who calls, on what a program owns: its own program reaches it, and so does anybody once that
// program has ended; nobody reaches what works for the system. A socket or a connection ends with its program, and
// refuses every call from then on, whoever makes it.
void refuse_unless_reachable(const NetOperation& operation) {
    Network& network = operation.network();
    as_program(network, [&] { network.refuse_unless_reachable(operation.asker(), "the operation"); });
}

void refuse_unless_reachable(const UdpSocket& socket) {
    socket.asker().refuse_if_ended();
    Network& network = socket.network();
    as_program(network, [&] { network.refuse_unless_reachable(socket.asker(), socket.port()); });
}

void refuse_unless_reachable(const TcpConnection& connection) {
    connection.asker().refuse_if_ended();
    Network& network = connection.network();
    as_program(network, [&] { network.refuse_unless_reachable(connection.asker(), connection.local_port()); });
}

template <auto method, typename = decltype(Tessarine::Native::signature_of(method))>
struct Reached;

// Every method bound on an operation, a socket or a connection, which a program may have found though it is another's:
// it asks first, then acts as the program that runs now.
template <auto method, typename Result, typename Object, typename... Arguments>
struct Reached<method, Tessarine::Native::Signature<Result, Object&, Arguments...>> {
    static std::decay_t<Result> call(Object& object, Arguments... arguments) {
        refuse_unless_reachable(object);
        return as_program(object.network(), [&]() -> Result {
            return std::invoke(method, object, std::forward<Arguments>(arguments)...);
        });
    }
};

template <auto method>
constexpr auto REACHED = &Reached<method>::call;

void send_tcp(Network& network, const TcpConnection& connection, uint32_t sequence, uint8_t flags,
              const ByteVector& options, const ByteVector& payload) {
    refuse_unless_reachable(connection);
    if (options.size() % sizeof(uint32_t) != 0)
        throw ArgumentError("options come in whole 32-bit words");
    TcpSegment segment = connection.blank_segment();
    segment.sequence = sequence;
    segment.flags = flags;
    segment.options = at_most(TcpSegment::LONGEST_OPTIONS, options);
    segment.payload = at_most(TcpConnection::SEGMENT_BYTES - options.size(), payload);
    network.send_tcp(connection.remote(), segment);
}

void bind_operations() {
    Class<NetOperation>("NetOperation")
        .def<REACHED<&NetOperation::done>>("done?")
        .def<REACHED<&NetOperation::failed>>("failed?")
        .def<REACHED<&NetOperation::error>>("error")
        .def<REACHED<&NetOperation::messages>>("messages")
        .def<REACHED<&NetOperation::step>>("step")
        .def<REACHED<[](NetOperation& operation) { operation.cancel(); }>>("cancel");
    Class<DhcpClient, NetOperation>("DhcpClient").def_self("new", MAKE<DhcpClient>);
    Class<DnsLookup, NetOperation>("DnsLookup")
        .def_self("new", MAKE<DnsLookup, std::string>)
        .def<REACHED<[](const DnsLookup& lookup) { return or_minus_one(lookup.address()); }>>("address");
    Class<Ping, NetOperation>("Ping")
        .def_self("new", MAKE<Ping, std::string, uint16_t>)
        // As the network calls it, for a reply from the host pinged.
        .def<REACHED<[](Ping& ping, uint16_t identifier, uint16_t sequence) {
            if (const auto address = ping.address())
                ping.answered(*address, identifier, sequence);
        }>>("answered")
        .def<REACHED<&Ping::sent>>("sent")
        .def<REACHED<&Ping::answers>>("answers");
    Class<TimeQuery, NetOperation>("TimeQuery")
        .def_self("new", MAKE<TimeQuery, std::string>)
        .def<REACHED<&TimeQuery::seconds>>("seconds")
        .def<REACHED<&TimeQuery::clock_ahead>>("clock_ahead");
    Class<HttpRequest, NetOperation>("HttpRequest")
        .def_self("new", MAKE<HttpRequest, std::string>)
        .def<REACHED<&HttpRequest::url>>("url")
        .def<REACHED<&HttpRequest::status>>("status")
        .def<REACHED<[](const HttpRequest& request) { return to_hash(request.headers()); }>>("headers")
        .def<REACHED<&HttpRequest::body>>("body");
}

// A datagram once taken is the taker's alone, and holds nothing of the network's.
void bind_transports() {
    Class<UdpDatagram>("UdpDatagram")
        .def<&UdpDatagram::source>("source")
        .def<&UdpDatagram::source_port>("source_port")
        .def<&UdpDatagram::payload>("payload");
    Class<UdpSocket>("UdpSocket")
        .def<REACHED<&UdpSocket::port>>("port")
        .def<REACHED<[](UdpSocket& socket, IpAddress destination, uint16_t port, const ByteVector& payload) {
            socket.send_to(destination, port, at_most(UdpPacket::LONGEST_PAYLOAD, payload));
        }>>("send_to")
        .def<REACHED<&UdpSocket::waiting>>("waiting?")
        .def<REACHED<&UdpSocket::take>>("take")
        .def<REACHED<&UdpSocket::close>>("close");
    Class<TcpConnection>("TcpConnection")
        .def<REACHED<&TcpConnection::is_open>>("open?")
        .def<REACHED<&TcpConnection::failed>>("failed?")
        .def<REACHED<&TcpConnection::remote_finished>>("remote_finished?")
        .def<REACHED<&TcpConnection::gone>>("gone?")
        .def<REACHED<&TcpConnection::serves>>("serves?")
        .def<REACHED<&TcpConnection::write>>("write")
        .def<REACHED<&TcpConnection::close>>("close")
        .def<REACHED<[](TcpConnection& connection) { connection.abort(); }>>("abort")
        .def<REACHED<&TcpConnection::local_port>>("local_port")
        .def<REACHED<&TcpConnection::remote>>("remote")
        .def<REACHED<&TcpConnection::remote_port>>("remote_port")
        .def<REACHED<&TcpConnection::receive_next>>("receive_next")
        .def<REACHED<&TcpConnection::received>>("received")
        .def<REACHED<&TcpConnection::error>>("error");
}

void bind_stack() {
    using Operation = std::shared_ptr<NetOperation>;
    Class<Network>("Network")
        .def("inspect", [](const Network& network) { return fmt::format("#<Network {}>", network.card_text()); })
        .def<&Network::present>("present?")
        .def<&Network::card_name>("card_name")
        .def("mac", [](const Network& network) { return ByteVector(network.mac().begin(), network.mac().end()); })
        .def<&Network::up>("up?")
        .def("configure",
             [](Network& network, IpAddress address, IpAddress netmask, IpAddress gateway, IpAddress dns_server) {
                 network.configure({address, netmask, gateway, dns_server});
             })
        .def<&Network::address>("address")
        .def<&Network::netmask>("netmask")
        .def<&Network::gateway>("gateway")
        .def<&Network::dns_server>("dns_server")
        .def<&Network::frames_in>("frames_in")
        .def<&Network::frames_out>("frames_out")
        .def("names", [](Network& network) { return to_hash(network.names()); })
        .def("capture", [](Network& network) { return std::ref(network.capture()); })
        .def<&Network::poll>("poll")
        .def("start",
             [](Network& network, const Value& operation) {
                 const Operation started = operation.as<Operation>();
                 refuse_unless_reachable(*started);
                 network.start(started);
                 return operation;
             })
        .def("wait_for",
             [](Network& network, const Pinned<NetOperation>& operation) {
                 refuse_unless_reachable(operation);
                 if (!operation->done())
                     network.start(operation.share());
                 network.wait_for_started(operation, letting_time_pass());
                 return Value(operation.raw());
             })
        .def("fetch",
             [](Network& network, std::string url) {
                 const Kept<HttpRequest> request(MAKE<HttpRequest, std::string>(network, std::move(url)));
                 network.start(request.share());
                 return network.fetch_started(*request, letting_time_pass());
             })
        .def("next_port", [](Network& network) { return as_program(network, [&] { return network.next_port(); }); })
        .def("open_udp", [](Network& network,
                            uint16_t port) { return as_program(network, [&] { return network.open_udp(port); }); })
        .def("close_udp", [](Network& network,
                             uint16_t port) { return as_program(network, [&] { return network.close_udp(port); }); })
        .def("send_udp",
             [](Network& network, uint16_t from, IpAddress destination, uint16_t to, const ByteVector& payload) {
                 as_program(network, [&] {
                     network.send_udp(from, destination, to, at_most(UdpPacket::LONGEST_PAYLOAD, payload));
                 });
             })
        .def("connect",
             [](Network& network, IpAddress remote, uint16_t port) {
                 return as_program(network, [&] { return network.connect(remote, port); });
             })
        .def<&send_tcp>("send_tcp")
        .def("watch_echoes",
             [](Network& network, const std::shared_ptr<Ping>& ping) {
                 refuse_unless_reachable(*ping);
                 network.watch_echoes(ping);
             })
        .def("unwatch_echoes",
             [](Network& network, const Ping& ping) {
                 refuse_unless_reachable(ping);
                 network.unwatch_echoes(ping);
             })
        .def<&Network::send_echo>("send_echo");
}

// A frame's protocol and summary are worked out by the first reader that wants them.
void bind_capture() {
    Class<CapturedFrame>("CapturedFrame")
        .def<&CapturedFrame::number>("number")
        .def<&CapturedFrame::micros>("micros")
        .def<&CapturedFrame::bytes>("bytes")
        .def<&CapturedFrame::outgoing>("outgoing?")
        .def("direction", [](const CapturedFrame& frame) { return std::string(frame.way()); })
        .def<&CapturedFrame::time>("time")
        .def("protocol",
             [](CapturedFrame& frame) {
                 PacketDissector::describe(frame);
                 return frame.protocol;
             })
        .def("summary", [](CapturedFrame& frame) {
            PacketDissector::describe(frame);
            return frame.summary;
        });
    Class<PacketCapture>("PacketCapture")
        .def<&PacketCapture::recording>("recording?")
        .def<&PacketCapture::count>("count")
        .def<&PacketCapture::watch>("watch")
        .def<&PacketCapture::unwatch>("unwatch")
        .def("record",
             [](PacketCapture& capture, bool outgoing, const ByteVector& bytes) {
                 using Direction = CapturedFrame::Direction;
                 capture.record(outgoing ? Direction::OUTGOING : Direction::INCOMING, bytes);
             })
        .def<&PacketCapture::after>("after")
        .def<&PacketCapture::clear>("clear");
}

} // namespace

void Bindings::bind_network() {
    bind_operations();
    bind_transports();
    bind_stack();
    bind_capture();
    Module("IPv4")
        .constant("NONE", IPv4::NONE)
        .constant("BROADCAST", IPv4::BROADCAST)
        .def<&IPv4::text>("text")
        .def("parse", [](const std::string& text) { return or_minus_one(IPv4::parse(text)); });
    Module("Velmar").def("net", [] { return std::ref(Velmar::net()); });
}
