#include "lib/net/network.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "lib/base/scope_exit.h"
#include "lib/net/dhcp_client.h"
#include "lib/net/http_request.h"
#include "lib/net/ping.h"
#include "lib/net/tcp_connection.h"
#include "lib/net/udp_socket.h"
#include "lib/net/wire/net_bytes.h"
#include "lib/platform/port.h"
#include "lib/platform/randomness.h"
#include "lib/platform/serial.h"

namespace {

constexpr std::string_view ECHO_DATA = "abcdefghijklmnopqrstuvwxyzabcdef";
// The clock in first sequence numbers runs at one a 4 microseconds, the pace that TCP was made for.
constexpr uint32_t SEQUENCE_PER_TICK = MICROS_PER_TICK / 4;
constexpr auto ENDED = Asker::ENDED;

} // namespace

std::string Network::card_text() const {
    return fmt::format("{}, {}", card_name(), mac().text());
}

void Network::configure(const Configuration& configuration) {
    configuration_ = configuration;
    neighbors_.set_own_address(address(), gateway());
}

Network::Network(std::unique_ptr<NetworkCard> card)
    : link_(std::move(card)),
      ports_(PORTS),
      datagrams_of_programs_(std::make_shared<KeptBytes>(PROGRAMS_AT_THEIR_FULLEST * DATAGRAM_BYTES_OF_A_PROGRAM)),
      stream_of_programs_(std::make_shared<KeptBytes>(PROGRAMS_AT_THEIR_FULLEST * STREAM_BYTES_OF_A_PROGRAM)),
      held_of_programs_(std::make_shared<KeptBytes>(PROGRAMS_AT_THEIR_FULLEST * HELD_BYTES_OF_A_PROGRAM)),
      sequence_key_{Randomness::number<uint64_t>(), Randomness::number<uint64_t>()} {}

// A turn that runs out of memory has failed what asked for it; the task goes on, to serve what comes next. A line
// that cannot be written for want of memory is left out.
void Network::run(const Pause& pause) {
    start<DhcpClient>();
    for (;; pause()) {
        try {
            poll();
        } catch (const std::exception& exception) {
            try {
                Serial::log("net: a turn failed: {}", Error::from(exception).describe());
            } catch (const std::exception&) {
            }
        }
    }
}

// Running out of memory drops the frame being taken in, or fails the connection or operation that wanted it.
void Network::poll() {
    for (int spent = 0, most = frames_this_turn() * IGNORED_FOR_ONE; spent < most;) {
        Taken taken = Taken::NONE;
        if (attempt([&] { taken = take_frame(); }) || taken == Taken::NONE)
            break;
        spent += taken == Taken::USED ? IGNORED_FOR_ONE : 1;
    }
    end_for_ended_programs();
    neighbors_.step();
    for (const auto& connection : connections_)
        if (const auto error = attempt([&] { step(connection); }))
            connection->abort(error->describe());
    forget_gone_connections();
    step_operations();
    unwatch_for_ended_programs();
}

// One that only the network still has was dropped by its owner, or its program was killed: nobody will read what
// arrives, and a peer that never ends it would hold its memory and its port for good. One whose program has ended is
// nobody's, though something still holds it (a global, or another program that found it): it is dropped at once, so
// that it counts in no share and keeps no port.
void Network::step(const std::shared_ptr<TcpConnection>& connection) {
    if (connection->asker().ended())
        return connection->end(ENDED);
    if (connection.use_count() == 1)
        connection->let_go();
    connection->step();
}

void Network::forget_gone_connections() {
    for (const auto& connection : connections_)
        if (PortRecord* record = record_of(connection->local_port()); record && connection->gone()) {
            record->connected = false;
            if (!connection->failed())
                remember(*connection);
        }
    std::erase_if(connections_, [this](const std::shared_ptr<TcpConnection>& connection) {
        if (!connection->gone())
            return false;
        count_port(connection->asker(), -1);
        return true;
    });
}

void Network::remember(const TcpConnection& connection) {
    const uint16_t port = connection.local_port();
    const Asker& asker = record_of(port)->asker;
    const Ending ending{port, Port::ticks(), asker, connection.remote(), connection.remote_port(), endings_made_++};
    record_of(port)->remembered.push_back({ending.remote, ending.remote_port, ending.ended_at, ending.number});
    endings_.push_back(ending);
    add_to(remembered_of_shares_, asker, 1);
    if (!asker.is_program())
        return;
    std::deque<Ending>& waiting = waiting_for_peers_[{ending.remote, ending.remote_port}];
    waiting.push_back(ending);
    if (waiting.size() > PORTS_WAITING_FOR_A_PEER) {
        forget(waiting.front());
        waiting.pop_front();
    }
}

// Each port's are in the order they ended, as all of them are, and so are those of each peer's port; one forgotten
// early has left both.
void Network::forget_old_endings() {
    const Ticks now = Port::ticks();
    while (!endings_.empty() && now - endings_.front().ended_at >= REMEMBERED_TICKS) {
        const Ending& ending = endings_.front();
        if (forget(ending) && ending.asker.is_program()) {
            const auto waiting = waiting_for_peers_.find({ending.remote, ending.remote_port});
            waiting->second.pop_front();
            if (waiting->second.empty())
                waiting_for_peers_.erase(waiting);
        }
        endings_.pop_front();
    }
}

bool Network::forget(const Ending& ending) {
    std::vector<Remembered>& remembered = record_of(ending.port)->remembered;
    const auto found = std::ranges::find(remembered, ending.number, &Remembered::number);
    if (found == remembered.end())
        return false;
    remembered.erase(found);
    add_to(remembered_of_shares_, ending.asker, -1);
    return true;
}

int Network::count_in(const CountOfShares& counts, const Asker& asker) {
    const auto count = counts.find(asker.share());
    return asker.is_program() && count != counts.end() ? count->second : 0;
}

// A share whose count comes back to none is forgotten, so that those of ended programs are not kept.
void Network::add_to(CountOfShares& counts, const Asker& asker, int change) {
    if (!asker.is_program())
        return;
    if (const auto count = counts.try_emplace(asker.share(), 0).first; (count->second += change) == 0)
        counts.erase(count);
}

Network::Taken Network::take_frame() {
    struct Handler : FrameTaker {
        explicit Handler(Network& network) : network(network) {}
        void take(ByteView frame) override { used = network.handle_frame(frame); }
        Network& network;
        bool used = false;
    } handler(*this);
    if (!link_.receive(handler))
        return Taken::NONE;
    return handler.used ? Taken::USED : Taken::IGNORED;
}

int Network::frames_this_turn() {
    const Ticks now = Port::ticks();
    const Ticks ticks = std::clamp<Ticks>(now - std::exchange(last_turn_, now), 1, TICKS_MADE_UP);
    return FRAMES_PER_TURN * static_cast<int>(ticks);
}

// By position, because a step may start another operation. A program's that only the network still has was dropped,
// or its program was killed: nobody will read it, and it must not go on for it, as a ping could for hours. One whose
// program has ended, though something still holds it, ends with that.
void Network::step_operations() {
    for (size_t i = 0; i < operations_.size(); ++i) {
        NetOperation& operation = *operations_[i];
        const bool unheld = operations_[i].use_count() == 1 && operation.asker().is_program();
        const auto each = [&] {
            if (operation.asker().ended())
                operation.give_up(ENDED);
            else if (unheld)
                operation.cancel();
            else
                operation.step();
        };
        if (const auto error = attempt(each))
            operation.give_up(error->describe());
    }
    std::erase_if(operations_, std::mem_fn(&NetOperation::done));
}

void Network::start(const std::shared_ptr<NetOperation>& operation) {
    if (!present())
        operation->give_up("no network card");
    else if (std::ranges::count(operations_, operation) == 0)
        operations_.push_back(operation);
}

void Network::wait_for(const std::shared_ptr<NetOperation>& operation, const Waiter& waiter) {
    if (operation->done())
        return;
    start(operation);
    wait_for_started(*operation, waiter);
}

std::string Network::fetch(std::string url, const Waiter& waiter, const Asker& asker) {
    const auto request = for_asker(asker, [&] { return start<HttpRequest>(std::move(url)); });
    return fetch_started(*request, waiter);
}

void Network::wait_for_started(NetOperation& operation, const Waiter& waiter) {
    while (!operation.done()) {
        if (!waiter.others_run())
            poll();
        waiter.pause();
    }
}

std::string Network::fetch_started(HttpRequest& request, const Waiter& waiter) {
    // Only a wait that was ended early leaves the request undone. A done one keeps its connection as the request left
    // it: closed normally after an answer, whether that was taken or refused.
    const ScopeExit cancel_unless_done([&] {
        if (!request.done())
            request.cancel();
    });
    wait_for_started(request, waiter);
    if (request.failed())
        throw Error("IOError", request.error());
    return request.body();
}

uint16_t Network::next_port() {
    return draw_port([&](uint16_t port) { return !port_in_use(port); });
}

// A few draws find a free port unless nearly all are taken; only then does it look for the next free one in turn.
uint16_t Network::draw_port(const std::function<bool(uint16_t)>& free) {
    constexpr int DRAWS = 8;
    forget_old_endings();
    if (asker_.is_program())
        check_share();
    const auto port_at = [](int index) { return static_cast<uint16_t>(FIRST_FREE_PORT + index % PORTS); };
    int drawn = 0;
    for (int i = 0; i < DRAWS; ++i)
        if (drawn = Randomness::number<uint16_t>() % PORTS; free(port_at(drawn)))
            return port_at(drawn);
    for (int i = 1; i < PORTS; ++i)
        if (free(port_at(drawn + i)))
            return port_at(drawn + i);
    throw Error("IOError", "no local port is free");
}

Network::PortRecord* Network::record_of(uint16_t port) {
    return port >= FIRST_FREE_PORT ? &ports_[port - FIRST_FREE_PORT] : nullptr;
}

const Network::PortRecord* Network::record_of(uint16_t port) const {
    return port >= FIRST_FREE_PORT ? &ports_[port - FIRST_FREE_PORT] : nullptr;
}

// Connections are only ever made on drawn ports.
bool Network::port_in_use(uint16_t port) const {
    const PortRecord* record = record_of(port);
    return udp_socket(port) || (record && record->connected);
}

bool Network::port_remembered(uint16_t port, IpAddress remote, uint16_t remote_port) const {
    const PortRecord* record = record_of(port);
    return record && std::ranges::any_of(record->remembered, [&](const Remembered& ended) {
               return ended.remote == remote && ended.remote_port == remote_port &&
                      Port::ticks() - ended.ended_at < REMEMBERED_TICKS;
           });
}

// A program that has ended holds what its connections still hold, which nobody else can use meanwhile, but no socket
// once the network has seen it end. A socket below the drawn ports takes none of them. All are counted as they are
// taken and given back, and the ports remembered as they end, without a look at any program's things on a draw.
Network::Held Network::ports_held() const {
    return {.by_programs = ports_of_programs_,
            .by_asker = count_in(ports_of_shares_, asker_),
            .remembered_by_asker = count_in(remembered_of_shares_, asker_)};
}

void Network::count_port(const Asker& holder, int change) {
    if (!holder.is_program())
        return;
    add_to(ports_of_shares_, holder, change);
    ports_of_programs_ += change;
}

// The socket registered before on the port, if any, has it no longer.
void Network::register_socket(uint16_t port, const std::shared_ptr<UdpSocket>& socket) {
    const auto [registered, made] = sockets_.try_emplace(port, RegisteredSocket{socket, asker_, socket.get()});
    if (!made) {
        if (port >= FIRST_FREE_PORT)
            count_port(registered->second.asker, -1);
        registered->second = {socket, asker_, socket.get()};
    }
    if (port >= FIRST_FREE_PORT)
        count_port(asker_, 1);
}

void Network::unregister_socket(std::map<uint16_t, RegisteredSocket>::iterator registered) {
    if (registered->first >= FIRST_FREE_PORT)
        count_port(registered->second.asker, -1);
    sockets_.erase(registered);
}

void Network::check_share() const {
    const Held held = ports_held();
    if (held.by_asker >= PORTS_OF_A_PROGRAM)
        throw Error("IOError", fmt::format("this program holds all {} local ports that one program may have at once; "
                                           "closing a socket or a connection gives one back",
                                           PORTS_OF_A_PROGRAM));
    if (held.by_programs >= PROGRAM_PORTS)
        throw Error("IOError", fmt::format("programs hold all {} local ports that they may have at once; closing a "
                                           "socket or a connection gives one back",
                                           PROGRAM_PORTS));
    if (held.by_asker + held.remembered_by_asker >= PORTS - PORTS_KEPT_FOR_THE_SYSTEM)
        throw Error("IOError", fmt::format("this program has used all but {} of the {} local ports in the last two "
                                           "minutes; a port is free again two minutes after its connection ended",
                                           PORTS_KEPT_FOR_THE_SYSTEM, PORTS));
}

uint32_t Network::first_sequence(uint16_t local_port, IpAddress remote, uint16_t remote_port) const {
    IpAddress own = address();
    const ByteVector ends = NetBytes::pack(std::tie(own, local_port, remote, remote_port));
    return static_cast<uint32_t>(SipHash::of(sequence_key_, ends)) +
           static_cast<uint32_t>(Port::ticks()) * SEQUENCE_PER_TICK;
}

std::shared_ptr<ProgramKeeping> Network::keeping_of(const Asker& asker) {
    if (!asker.is_program())
        return nullptr;
    if (auto keeping = keeping_[asker.share()].lock())
        return keeping;
    std::erase_if(keeping_, [](const auto& entry) { return entry.second.expired(); });
    auto keeping = std::make_shared<ProgramKeeping>(
        ProgramKeeping::Bound{DATAGRAM_BYTES_OF_A_PROGRAM, datagrams_of_programs_, DATAGRAM_FLOOR_OF_A_PROGRAM},
        ProgramKeeping::Bound{STREAM_BYTES_OF_A_PROGRAM, stream_of_programs_, STREAM_FLOOR_OF_A_PROGRAM},
        ProgramKeeping::Bound{HELD_BYTES_OF_A_PROGRAM, held_of_programs_, HELD_FLOOR_OF_A_PROGRAM});
    keeping_[asker.share()] = keeping;
    return keeping;
}

std::optional<Asker> Network::holder_of(uint16_t port) const {
    if (const auto socket = sockets_.find(port);
        socket != sockets_.end() && !socket->second.socket.expired() && !socket->second.asker.ended())
        return socket->second.asker;
    if (const PortRecord* record = record_of(port); record && record->connected)
        return record->asker;
    return std::nullopt;
}

// Whatever the port, drawn or fixed as DHCP's is: a program that took another's socket over would have its answers,
// one that closed it would leave the other waiting for nothing, and one that sent from it could answer in its name.
void Network::refuse_unless_reachable(const Asker& holder, std::string_view what) const {
    if (asker_.is_system() || holder == asker_ || holder.ended())
        return;
    if (holder.is_system())
        throw Error("IOError", fmt::format("{} is in the system's use", what));
    throw Error("IOError", fmt::format("{} is another program's", what));
}

void Network::refuse_unless_reachable(const Asker& holder, uint16_t port) const {
    if (asker_.is_program() && !(holder == asker_) && !holder.ended())
        refuse_unless_reachable(holder, fmt::format("port {}", port));
}

std::optional<Asker> Network::refuse_unless_reachable(uint16_t port) const {
    const auto holder = holder_of(port);
    if (holder)
        refuse_unless_reachable(*holder, port);
    return holder;
}

// What the sockets of an ended program keep is nobody's to read, so it is let go even while something still holds them.
std::shared_ptr<UdpSocket> Network::open_udp(uint16_t port) {
    const auto holder = refuse_unless_reachable(port);
    if (asker_.is_program() && port >= FIRST_FREE_PORT && holder != asker_)
        check_share();
    auto socket = std::make_shared<UdpSocket>(*this, port, asker_);
    if (const auto registered = sockets_.find(port); registered != sockets_.end() && registered->second.asker.ended())
        if (const auto ended = registered->second.socket.lock())
            ended->drop_received();
    register_socket(port, socket);
    return socket;
}

std::shared_ptr<UdpSocket> Network::udp_socket(uint16_t port) const {
    const auto entry = sockets_.find(port);
    return entry == sockets_.end() || entry->second.asker.ended() ? nullptr : entry->second.socket.lock();
}

std::shared_ptr<UdpSocket> Network::close_udp(uint16_t port) {
    refuse_unless_reachable(port);
    auto socket = udp_socket(port);
    if (const auto registered = sockets_.find(port); registered != sockets_.end())
        unregister_socket(registered);
    if (socket)
        socket->left_port();
    return socket;
}

std::shared_ptr<TcpConnection> Network::connect(IpAddress remote, uint16_t remote_port, AnswerRooms::Room room) {
    const uint16_t port = draw_port([&](uint16_t candidate) {
        return !port_in_use(candidate) && !port_remembered(candidate, remote, remote_port);
    });
    auto connection = std::make_shared<TcpConnection>(*this, port, remote, remote_port,
                                                      first_sequence(port, remote, remote_port), std::move(room));
    connections_.push_back(connection);
    count_port(asker_, 1);
    PortRecord& record = *record_of(port);
    record.connected = true;
    record.asker = asker_;
    connection->open();
    return connection;
}

// A few draws find a free identifier unless nearly all are taken, which programs' shares keep them from; only then
// does it look for the next free one in turn.
uint16_t Network::watch_echoes(const std::shared_ptr<Ping>& ping) {
    constexpr int DRAWS = 64;
    if (const auto watched = identifiers_.find(ping.get()); watched != identifiers_.end())
        return watched->second;
    const Asker& asker = ping->asker();
    if (asker.ended())
        throw Error("IOError", fmt::format("this ping cannot watch: {}", ENDED));
    if (asker.is_program() && count_in(pings_of_shares_, asker) >= PINGS_OF_A_PROGRAM)
        throw Error("IOError", fmt::format("this program watches all {} pings that one program may at once; a ping "
                                           "that ends gives its identifier back",
                                           PINGS_OF_A_PROGRAM));
    if (asker.is_program() && pings_of_programs_ >= PROGRAM_PINGS)
        throw Error("IOError", fmt::format("programs watch all {} pings that they may at once; a ping that ends gives "
                                           "its identifier back",
                                           PROGRAM_PINGS));
    if (watching_.size() >= IDENTIFIERS)
        throw Error("IOError", "too many pings at once");
    uint16_t identifier = Randomness::number<uint16_t>();
    for (int draw = 1; watching_.contains(identifier); ++draw)
        identifier = draw < DRAWS ? Randomness::number<uint16_t>() : static_cast<uint16_t>(identifier + 1);
    watching_[identifier] = {ping, asker};
    identifiers_[ping.get()] = identifier;
    add_to(pings_of_shares_, asker, 1);
    pings_of_programs_ += asker.is_program();
    if (asker.is_program())
        identifiers_of_programs_[asker.program()].insert(identifier);
    return identifier;
}

void Network::unwatch_echoes(const Ping& ping) {
    const auto watched = identifiers_.find(&ping);
    if (watched == identifiers_.end())
        return;
    const auto watching = watching_.find(watched->second);
    const Asker& asker = watching->second.asker;
    add_to(pings_of_shares_, asker, -1);
    pings_of_programs_ -= asker.is_program();
    if (const auto of_program = identifiers_of_programs_.find(asker.program());
        asker.is_program() && of_program != identifiers_of_programs_.end()) {
        of_program->second.erase(watched->second);
        if (of_program->second.empty())
            identifiers_of_programs_.erase(of_program);
    }
    watching_.erase(watching);
    identifiers_.erase(watched);
}

// Only the programs that watch pings are looked at, not every ping. A ping watched lives, since the last of it to go
// unwatches it; one that is done already is unwatched beside.
void Network::unwatch_for_ended_programs() {
    for (auto program = identifiers_of_programs_.begin(); program != identifiers_of_programs_.end();) {
        if (!program->first.expired()) {
            ++program;
            continue;
        }
        const std::set<uint16_t> identifiers = std::move(program->second);
        program = identifiers_of_programs_.erase(program);
        for (const uint16_t identifier : identifiers)
            if (const auto watching = watching_.find(identifier); watching != watching_.end())
                if (const auto ping = watching->second.ping.lock()) {
                    ping->give_up(ENDED);
                    unwatch_echoes(*ping);
                }
    }
}

// Only the programs that opened something are looked at, not every connection and socket. A connection ended here is
// forgotten with the others that are gone; a socket leaves its port at once. Those of the program that ended leave a
// record that is gone already.
void Network::end_for_ended_programs() {
    for (auto program = of_programs_.begin(); program != of_programs_.end();) {
        if (!program->first.expired()) {
            ++program;
            continue;
        }
        const OfProgram ended = std::move(program->second);
        program = of_programs_.erase(program);
        for (TcpConnection* connection : ended.connections)
            connection->end(ENDED);
        for (UdpSocket* socket : ended.sockets) {
            if (const auto registered = sockets_.find(socket->port());
                registered != sockets_.end() && registered->second.raw == socket)
                unregister_socket(registered);
            socket->end();
        }
    }
}

template <typename Thing>
void Network::enter_in(std::set<Thing*> OfProgram::*things, Thing& thing) {
    if (thing.asker().is_program() && !thing.asker().ended())
        (of_programs_[thing.asker().program()].*things).insert(&thing);
}

template <typename Thing>
void Network::leave_from(std::set<Thing*> OfProgram::*things, Thing& thing) {
    if (const auto program = of_programs_.find(thing.asker().program()); program != of_programs_.end())
        (program->second.*things).erase(&thing);
}

void Network::enter(TcpConnection& connection) {
    enter_in(&OfProgram::connections, connection);
}

void Network::leave(TcpConnection& connection) {
    leave_from(&OfProgram::connections, connection);
}

void Network::enter(UdpSocket& socket) {
    enter_in(&OfProgram::sockets, socket);
}

// A socket that is dropped unclosed leaves its port.
void Network::leave(UdpSocket& socket) {
    leave_from(&OfProgram::sockets, socket);
    if (const auto registered = sockets_.find(socket.port());
        registered != sockets_.end() && registered->second.raw == &socket)
        unregister_socket(registered);
}

Asker Network::sender_of(uint16_t port) const {
    return holder_of(port).value_or(asker_);
}

// A packet of the system's, or of a program that has ended, waits in the system's bound.
template <typename Message>
void Network::send_ip(const Asker& sender, uint8_t protocol, IpAddress destination, const Message& message,
                      std::shared_ptr<KeptBytes> held) {
    Ipv4Packet ip{
        .identification = next_packet_id_++, .protocol = protocol, .source = address(), .destination = destination};
    const ByteVector payload = message.encode(ip);
    ip.payload = payload;
    if (!held)
        if (const auto keeping = sender.ended() ? nullptr : keeping_of(sender))
            held = keeping->held_packets();
    neighbors_.send_to_hop(next_hop(destination), ip.encode(), std::move(held));
}

IpAddress Network::next_hop(IpAddress destination) const {
    const bool on_this_wire = destination == IPv4::BROADCAST || !up() || ((destination ^ address()) & netmask()) == 0;
    return on_this_wire ? destination : gateway();
}

void Network::send_udp(uint16_t source_port, IpAddress destination, uint16_t destination_port, ByteView payload) {
    refuse_unless_reachable(source_port);
    send_ip(sender_of(source_port), Ipv4Packet::UDP, destination,
            UdpPacket{.source_port = source_port, .destination_port = destination_port, .payload = payload});
}

void Network::send_tcp(IpAddress destination, const TcpSegment& segment) {
    send_ip(sender_of(segment.source_port), Ipv4Packet::TCP, destination, segment);
}

void Network::send_echo(IpAddress destination, uint16_t identifier, uint16_t sequence) {
    const IcmpMessage echo{.type = IcmpMessage::ECHO_REQUEST,
                           .identifier = identifier,
                           .sequence = sequence,
                           .payload = Bytes::of(ECHO_DATA)};
    const auto watching = watching_.find(identifier);
    send_ip(watching == watching_.end() ? asker_ : watching->second.asker, Ipv4Packet::ICMP, destination, echo);
}

bool Network::handle_frame(ByteView bytes) {
    const auto frame = EthernetFrame::parse(bytes);
    if (!frame)
        return false;
    if (frame->type == EthernetFrame::TYPE_ARP) {
        const auto arp = ArpPacket::parse(frame->payload);
        return arp && arp->is_ethernet_ipv4() && neighbors_.handle_arp(*arp);
    }
    if (frame->type == EthernetFrame::TYPE_IPV4) {
        const auto ip = Ipv4Packet::parse(frame->payload);
        return ip && handle_ip(*ip);
    }
    return false;
}

bool Network::handle_ip(const Ipv4Packet& ip) {
    if (ip.cut_short() || ip.in_pieces() || !for_us(ip.destination))
        return false;
    switch (ip.protocol) {
    case Ipv4Packet::ICMP: return handle_icmp(ip);
    case Ipv4Packet::UDP: return handle_udp(ip);
    case Ipv4Packet::TCP: return handle_tcp(ip);
    }
    return false;
}

// Until there is an address, any packet may be the answer that brings one.
bool Network::for_us(IpAddress destination) const {
    return !up() || destination == address() || destination == IPv4::BROADCAST ||
           destination == (address() | ~netmask());
}

bool Network::handle_icmp(const Ipv4Packet& ip) {
    auto icmp = IcmpMessage::parse(ip.payload);
    if (!icmp)
        return false;
    if (icmp->type == IcmpMessage::ECHO_REQUEST) {
        icmp->type = IcmpMessage::ECHO_REPLY;
        send_ip(Asker(), Ipv4Packet::ICMP, ip.source, *icmp, held_answers_);
        return true;
    }
    if (icmp->type != IcmpMessage::ECHO_REPLY)
        return false;
    const auto watching = watching_.find(icmp->identifier);
    const auto ping = watching == watching_.end() ? nullptr : watching->second.ping.lock();
    if (ping)
        ping->answered(ip.source, icmp->identifier, icmp->sequence);
    return ping != nullptr;
}

bool Network::handle_udp(const Ipv4Packet& ip) {
    const auto udp = UdpPacket::parse(ip.payload);
    if (!udp || udp->length < UdpPacket::HEADER_BYTES || udp->length > ip.payload.size())
        return false;
    const auto socket = udp_socket(udp->destination_port);
    if (!socket)
        return false;
    const ByteView payload = udp->payload.first(udp->length - UdpPacket::HEADER_BYTES);
    socket->deliver({ip.source, udp->source_port, {payload.begin(), payload.end()}});
    return true;
}

bool Network::handle_tcp(const Ipv4Packet& ip) {
    const auto tcp = TcpSegment::parse(ip.payload);
    if (!tcp)
        return false;
    bool served = false;
    for (const auto& connection : connections_)
        if (connection->serves(tcp->destination_port, ip.source, tcp->source_port)) {
            served = true;
            if (const auto error = attempt([&] { connection->segment(*tcp); }))
                connection->abort(error->describe());
        }
    return served;
}
