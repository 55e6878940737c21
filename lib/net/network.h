#pragma once

#include <deque>
#include <functional>
#include <map>
#include <set>

#include "lib/base/scope_exit.h"
#include "lib/base/sip_hash.h"
#include "lib/net/neighbors.h"
#include "lib/net/net_operation.h"
#include "lib/net/program_keeping.h"

class HttpRequest;
class Ping;
class TcpConnection;
class UdpSocket;

// The system's one IPv4 stack. It hands what arrives to sockets, connections and pings, and steps the operations that
// were started on it. What fails a check is dropped without a word, and sending reports nothing. Nothing yields inside
// a poll, so any task may call anything between two of them.
class Network {
public:
    // Most frames taken in a turn for each tick since the last, and most ticks made up for. A frame that nothing here
    // wants (a type it does not speak, a stranger's ARP, a datagram for no socket) is dropped where the card put it,
    // and counts as one of IGNORED_FOR_ONE, so that a stranger's broadcasts take little of a turn from what comes in.
    static constexpr int FRAMES_PER_TURN = 32, TICKS_MADE_UP = 4, IGNORED_FOR_ONE = 16;
    static constexpr uint16_t FIRST_FREE_PORT = 0xC000, LAST_PORT = 0xFFFF;
    static constexpr int PORTS = LAST_PORT - FIRST_FREE_PORT + 1;
    // How long a peer may remember a connection after it ended (twice the longest life of a segment), and so how long
    // its port is not handed out again for a connection to that peer: one that still knows the old connection would
    // refuse the new one. Another peer never knew it.
    static constexpr Ticks REMEMBERED_TICKS = 2 * 60 * TICKS_PER_SECOND;
    // Most local ports that programs may hold at once, together: the rest are the system's own.
    static constexpr int PROGRAM_PORTS = PORTS * 3 / 4;
    // Most that one program may hold of those at once, its sockets on drawn ports and its live connections, with those
    // of the apps that it launched, so that it cannot starve another: it takes three at their fullest to hold them all.
    // A socket on a port that the program names below the drawn ones takes none of them; what it costs counts in what
    // the program's sockets keep.
    static constexpr int PORTS_OF_A_PROGRAM = PORTS / 4;
    // Those that one program's connections leave free, in use or remembered, so that however fast it connects to a
    // peer, others and the system still find ports free for that peer. A port that waits out its two minutes is not
    // in its share of those it holds: a loop of fetches makes some 75 connections a second, and would stop itself.
    static constexpr int PORTS_KEPT_FOR_THE_SYSTEM = PORTS / 16;
    // Only a connection that both ends closed in order is remembered: one that the peer never answered, or that either
    // end reset, left the peer nothing that a new one could meet. Of the ports that programs' connections leave
    // remembered for one peer's port, at most this many wait out their two minutes: beyond, the one that has waited
    // longest is forgotten, whose peer has heard nothing on it for longest, and which a new connection would start
    // further on (first_sequence). So programs, however many and however fast they connect to one peer's port, leave
    // the others and the system all but these of its ports.
    static constexpr int PORTS_WAITING_FOR_A_PEER = PORTS / 8;
    // Echo identifiers, which pings share as programs share ports: one program may watch a quarter at once, programs
    // together three quarters, and the system's own pings always find one free.
    static constexpr int IDENTIFIERS = 1 << 16, PINGS_OF_A_PROGRAM = IDENTIFIERS / 4,
                         PROGRAM_PINGS = IDENTIFIERS * 3 / 4;
    // Most that all the sockets of one program keep, each its own cost and what has arrived for it, and all its
    // connections of what has arrived: a peer that pours data into every one of them takes no more. The sockets' lets
    // a program open 8,000 and still keep some 1,500 full datagrams. Programs together keep at most three times as
    // much beyond the floors of their sockets and connections (KeptBytes).
    static constexpr size_t DATAGRAM_BYTES_OF_A_PROGRAM = 6 << 20, STREAM_BYTES_OF_A_PROGRAM = 8 << 20;
    static constexpr int PROGRAMS_AT_THEIR_FULLEST = 3;
    // What the floors of one program's sockets, and of its connections, keep beyond what programs may together: the
    // first datagrams of some forty sockets, and one fetch's whole answer with the first segments of some forty
    // connections. A program that opened thousands of idle sockets has floors for a few of them; one that holds
    // little always has its lookup's answer and one fetch at a time.
    static constexpr size_t DATAGRAM_FLOOR_OF_A_PROGRAM = 64 << 10, STREAM_FLOOR_OF_A_PROGRAM = (1 << 20) + (64 << 10);
    // Most that one program's packets take while they wait for their neighbours' card addresses, so that its silent
    // neighbours push out only its own, and the floor that it has though programs together hold all they may: a first
    // contact's burst of some hundred segments.
    static constexpr size_t HELD_BYTES_OF_A_PROGRAM = 256 << 10, HELD_FLOOR_OF_A_PROGRAM = 32 << 10;
    // What the answers to others' pings take while they wait, apart from the system's own packets, so that strangers
    // pinging from addresses that never answer hold up only their own answers.
    static constexpr size_t HELD_BYTES_OF_ANSWERS = 64 << 10;

    struct Configuration {
        IpAddress address = IPv4::NONE, netmask = IPv4::NONE, gateway = IPv4::NONE, dns_server = IPv4::NONE;
    };

    // Lets time pass between two polls. It may raise, to end the waiting.
    using Pause = std::function<void()>;

    // How a caller waits for an operation. Where the other tasks, the network's own among them, run while it pauses, it
    // only pauses; anywhere else nothing polls for it, so it polls the network itself before each pause.
    struct Waiter {
        Pause pause;
        std::function<bool()> others_run = [] { return false; };
    };

    explicit Network(std::unique_ptr<NetworkCard> card);
    Network(const Network&) = delete;

    bool present() const { return link_.card().present(); }
    std::string_view card_name() const { return link_.card().name(); }
    const MacAddress& mac() const { return link_.card().mac(); }
    // "RTL8139, 52:54:00:12:34:56"
    std::string card_text() const;
    int64_t frames_in() const { return link_.frames_in(); }
    int64_t frames_out() const { return link_.frames_out(); }
    PacketCapture& capture() { return link_.capture(); }
    std::optional<size_t> frames_kept() const { return link_.card().frames_kept(); }

    void configure(const Configuration& configuration);
    bool up() const { return address() != IPv4::NONE; }
    IpAddress address() const { return configuration_.address; }
    IpAddress netmask() const { return configuration_.netmask; }
    IpAddress gateway() const { return configuration_.gateway; }
    IpAddress dns_server() const { return configuration_.dns_server; }
    // What name lookups have found so far.
    std::map<std::string, IpAddress>& names() { return names_; }

    // The body of the network's task: asks for an address, then polls for ever.
    [[noreturn]] void run(const Pause& pause);
    // One turn: the frames that have arrived, then the connections' timers, then the operations. A turn that comes
    // ticks late takes as many more frames, so that a busy desktop does not slow what arrives at a steady rate.
    void poll();

    // Steps the operation in every poll until it is done. Without a card it fails at once. A program's is cancelled
    // once the network is all that still has it.
    void start(const std::shared_ptr<NetOperation>& operation);
    template <std::derived_from<NetOperation> Operation, typename... Arguments>
    std::shared_ptr<Operation> start(Arguments&&... arguments) {
        auto operation = std::make_shared<Operation>(*this, std::forward<Arguments>(arguments)...);
        start(operation);
        return operation;
    }
    void wait_for(const std::shared_ptr<NetOperation>& operation, const Waiter& waiter);
    // The body of a web page; IOError if the request fails.
    std::string fetch(std::string url, const Waiter& waiter, const Asker& asker = {});
    // The same two for an operation that was started, which the caller holds by reference alone while it waits: a
    // program's task killed in the middle of the wait is never unwound, so its owner must be one that the collector
    // takes (Native::Kept).
    void wait_for_started(NetOperation& operation, const Waiter& waiter);
    std::string fetch_started(HttpRequest& request, const Waiter& waiter);

    // Whom the network works for now: whom ports are drawn for, and who reaches sockets. Whoever acts on a program's
    // behalf says so around the action, which never yields: the bindings for what a program calls, and an operation
    // for what it does later in the network's task.
    const Asker& asker() const { return asker_; }
    template <typename Action>
    auto for_asker(const Asker& asker, Action&& action) {
        const ScopeExit restore([&, before = std::exchange(asker_, asker)] { asker_ = before; });
        return action();
    }
    // The one check of who may reach what: a program may not reach what works for the system, nor what works for
    // another program that lives (IOError, naming what it is: "port 5000"). The system reaches everything.
    void refuse_unless_reachable(const Asker& holder, std::string_view what) const;
    void refuse_unless_reachable(const Asker& holder, uint16_t port) const;

    // A free port at random, so that a stranger cannot tell where an answer is awaited. A port is free when no socket
    // or connection has it. IOError when none is, or when a program asks whose share holds PORTS_OF_A_PROGRAM already,
    // or programs hold PROGRAM_PORTS, or the connections of its share have all but PORTS_KEPT_FOR_THE_SYSTEM in use or
    // remembered.
    uint16_t next_port();
    bool port_in_use(uint16_t port) const;
    // Whether a connection from the port to that peer ended in order in the last REMEMBERED_TICKS, and was not
    // forgotten since (PORTS_WAITING_FOR_A_PEER).
    bool port_remembered(uint16_t port, IpAddress remote, uint16_t remote_port) const;
    // Of the drawn ports: in use by any program, and by the share of the one that asks now; and remembered for the
    // connections of that share.
    struct Held {
        int by_programs = 0, by_asker = 0, remembered_by_asker = 0;
    };
    Held ports_held() const;
    // The first sequence number of a connection: a keyed hash of its ports and addresses, which tells a peer nothing
    // of other connections, plus a clock, so that a connection made again on the same ports starts further on.
    uint32_t first_sequence(uint16_t local_port, IpAddress remote, uint16_t remote_port) const;
    // What the sockets and connections of the asker's program keep, bounded together; none for the system's work, whose
    // sockets and connections are bounded each on its own.
    std::shared_ptr<ProgramKeeping> keeping_of(const Asker& asker);
    // What all programs' connections keep together.
    const KeptBytes& stream_of_programs() const { return *stream_of_programs_; }

    // The socket takes the port over from any other that the asker may reach, and has it until it is closed or
    // dropped, or its program ends, which closes it whoever holds it (UdpSocket::end). A program may not take a port
    // from the system's work or another program, whatever its number, nor a drawn one beyond its share, nor open a
    // socket whose cost does not fit in what its sockets may keep (IOError); it may take its own again. The sockets of
    // programs that have ended give back what they keep.
    std::shared_ptr<UdpSocket> open_udp(uint16_t port);
    // The socket that has the port, unless it was dropped or its program has ended.
    std::shared_ptr<UdpSocket> udp_socket(uint16_t port) const;
    // The socket that had the port, if any, which keeps nothing of what arrived. A program may close only its own
    // (IOError).
    std::shared_ptr<UdpSocket> close_udp(uint16_t port);
    // From a port that is free or the asker's own (IOError).
    void send_udp(uint16_t source_port, IpAddress destination, uint16_t destination_port, ByteView payload);

    // On a port that no other live connection has, so no two have the same four ends, and that is not remembered for
    // that peer. IOError if none is free (next_port() says when else). Once the network is all that still has it, it is
    // let go (TcpConnection::let_go); once its program has ended, ended (TcpConnection::end), whoever holds it. With
    // room, it keeps what arrives in that.
    std::shared_ptr<TcpConnection> connect(IpAddress remote, uint16_t remote_port, AnswerRooms::Room room = {});
    // Those made and not yet gone, oldest first.
    const std::vector<std::shared_ptr<TcpConnection>>& connections() const { return connections_; }
    // A program's connection or socket enters itself as it is made, and leaves as it is destroyed: what is left of a
    // program that has ended is ended in the next poll, whoever holds it.
    void enter(TcpConnection& connection);
    void leave(TcpConnection& connection);
    void enter(UdpSocket& socket);
    void leave(UdpSocket& socket);
    void send_tcp(IpAddress destination, const TcpSegment& segment);

    // Held only while somebody else holds the ping.
    // Answers the identifier the ping's requests carry: one that no other ping watching has, drawn at random. A ping
    // watched already keeps its own. A program's is refused (IOError) once its share watches PINGS_OF_A_PROGRAM, or
    // programs watch PROGRAM_PINGS; the system's never is. A ping whose program has ended watches nothing, and gives
    // up.
    uint16_t watch_echoes(const std::shared_ptr<Ping>& ping);
    // Whether or not it is watched, as a ping that ends says.
    void unwatch_echoes(const Ping& ping);
    void send_echo(IpAddress destination, uint16_t identifier, uint16_t sequence);

private:
    // What became of the next frame.
    enum class Taken { NONE, USED, IGNORED };
    Taken take_frame();
    // Each says whether anything wanted what it was given.
    bool handle_frame(ByteView bytes);
    bool handle_ip(const Ipv4Packet& ip);
    bool for_us(IpAddress destination) const;
    bool handle_icmp(const Ipv4Packet& ip);
    bool handle_udp(const Ipv4Packet& ip);
    bool handle_tcp(const Ipv4Packet& ip);
    int frames_this_turn();
    void step(const std::shared_ptr<TcpConnection>& connection);
    void forget_gone_connections();
    void step_operations();
    // What the pings of programs that have ended watched is given back.
    void unwatch_for_ended_programs();
    // The connections and sockets of programs that have ended are ended, and what they kept is given back, whoever
    // still holds them.
    void end_for_ended_programs();
    struct OfProgram;
    template <typename Thing>
    void enter_in(std::set<Thing*> OfProgram::*things, Thing& thing);
    template <typename Thing>
    void leave_from(std::set<Thing*> OfProgram::*things, Thing& thing);

    // For whom a packet from the port goes: whoever has the port, or else whoever asks.
    Asker sender_of(uint16_t port) const;
    // What waits for its neighbour counts in the held bytes given, or else in the sender's.
    template <typename Message>
    void send_ip(const Asker& sender, uint8_t protocol, IpAddress destination, const Message& message,
                 std::shared_ptr<KeptBytes> held = nullptr);
    IpAddress next_hop(IpAddress destination) const;

    struct RegisteredSocket {
        std::weak_ptr<UdpSocket> socket;
        Asker asker;
        // The socket, told by its address as it goes.
        const UdpSocket* raw;
    };

    // Ports of connections that ended lately, for the peer they had. Those of every port are kept in the order they
    // ended, so they are forgotten in that order, without a look at every port.
    struct Remembered {
        IpAddress remote;
        uint16_t remote_port;
        Ticks ended_at;
        uint64_t number; // of its Ending
    };
    struct Ending {
        uint16_t port;
        Ticks ended_at;
        Asker asker;
        IpAddress remote;
        uint16_t remote_port;
        uint64_t number;
    };
    using PeerPort = std::pair<IpAddress, uint16_t>;
    // What is known of a port that can be drawn: whether a connection has it, whom it or the last one worked for,
    // and to which peers its connections ended lately.
    struct PortRecord {
        bool connected = false;
        Asker asker;
        std::vector<Remembered> remembered; // oldest first
    };
    // For each share, how many of its connections' ports are remembered, and how many pings it watches.
    using CountOfShares = std::map<ProgramMark::ShareNoted, int, std::owner_less<>>;
    struct Watching {
        std::weak_ptr<Ping> ping;
        Asker asker;
    };

    uint16_t draw_port(const std::function<bool(uint16_t)>& free);
    void remember(const TcpConnection& connection);
    void forget_old_endings();
    // Whether it was still remembered.
    bool forget(const Ending& ending);
    static int count_in(const CountOfShares& counts, const Asker& asker);
    static void add_to(CountOfShares& counts, const Asker& asker, int change);
    PortRecord* record_of(uint16_t port);
    const PortRecord* record_of(uint16_t port) const;
    // For whom the socket or the connection on the port works, if any does.
    std::optional<Asker> holder_of(uint16_t port) const;
    // The same, once the asker may reach it.
    std::optional<Asker> refuse_unless_reachable(uint16_t port) const;
    void check_share() const;
    // Ports held are counted as they are taken and given back, so that a draw looks at no program's things.
    void count_port(const Asker& holder, int change);
    void register_socket(uint16_t port, const std::shared_ptr<UdpSocket>& socket);
    void unregister_socket(std::map<uint16_t, RegisteredSocket>::iterator registered);

    EthernetLink link_;
    Neighbors neighbors_{link_};
    Configuration configuration_;
    // What each program that lives has made and not yet dropped, so that what is left of it is found without a walk
    // over all, and nothing of what was dropped is kept. Each enters itself as it is made and leaves as it goes,
    // so this outlives all that the network holds.
    struct OfProgram {
        std::set<TcpConnection*> connections;
        std::set<UdpSocket*> sockets;
    };
    std::map<ProgramMark::Noted, OfProgram, std::owner_less<>> of_programs_;
    std::map<uint16_t, RegisteredSocket> sockets_;
    std::vector<std::shared_ptr<TcpConnection>> connections_;
    // Before the operations, whose pings leave them as they go.
    std::map<uint16_t, Watching> watching_; // by identifier
    std::map<const Ping*, uint16_t> identifiers_;
    CountOfShares pings_of_shares_;
    // The identifiers that each program's pings watch, so that those of one that ended are found without a walk.
    std::map<ProgramMark::Noted, std::set<uint16_t>, std::owner_less<>> identifiers_of_programs_;
    int pings_of_programs_ = 0;
    std::vector<std::shared_ptr<NetOperation>> operations_;
    std::map<std::string, IpAddress> names_;
    std::vector<PortRecord> ports_; // by port from FIRST_FREE_PORT on
    std::deque<Ending> endings_;    // oldest first, while they are remembered
    uint64_t endings_made_ = 0;
    CountOfShares remembered_of_shares_;
    // The drawn ports that programs' live connections and registered sockets hold: for each share, and in all.
    CountOfShares ports_of_shares_;
    int ports_of_programs_ = 0;
    // Those of programs' connections, for each peer's port, oldest first.
    std::map<PeerPort, std::deque<Ending>> waiting_for_peers_;
    // Found by the program's share, which the key keeps from being any other's.
    std::map<ProgramMark::ShareNoted, std::weak_ptr<ProgramKeeping>, std::owner_less<>> keeping_;
    const std::shared_ptr<KeptBytes> datagrams_of_programs_, stream_of_programs_, held_of_programs_;
    const std::shared_ptr<KeptBytes> held_answers_ = std::make_shared<KeptBytes>(HELD_BYTES_OF_ANSWERS);
    Asker asker_;
    SipHash::Key sequence_key_;
    uint16_t next_packet_id_ = 1;
    Ticks last_turn_ = 0;
};
