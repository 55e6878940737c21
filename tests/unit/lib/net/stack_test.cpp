#include <chrono>
#include <cstdlib>
#include <new>
#include <set>

#include <gmock/gmock.h>

#include "lib/net/dns_lookup.h"
#include "lib/net/ping.h"
#include "lib/net/tcp_connection.h"
#include "lib/net/udp_socket.h"
#include "lib/net/unix_time.h"
#include "tests/support/failing_new/failing_new.h"
#include "tests/support/lan/fake_lan.h"
#include "tests/support/machine/fake_machine.h"

namespace {

using FailingNew::allocations_before_failure;
using FailingNew::bytes_allocated;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::SizeIs;

constexpr IpAddress OURS = FakeLan::OURS, GATEWAY = FakeLan::GATEWAY, SERVER = FakeLan::SERVER;
constexpr uint8_t FIN = TcpSegment::FIN, SYN = TcpSegment::SYN, RST = TcpSegment::RST, ACK = TcpSegment::ACK;

ByteVector from_hex(std::string_view digits) {
    ByteVector bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16));
    return bytes;
}

struct Stack : testing::Test, FakeMachine, FakeLan {
    void hear_arp(IpAddress sender, IpAddress target = OURS, uint16_t operation = ArpPacket::REPLY,
                  const MacAddress& mac = PEER_MAC) {
        receive(frame(ArpPacket{.operation = operation, .sender_mac = mac, .sender = sender, .target = target}));
    }

    // Whom each of the frames asks for, or 0 for one that is no ARP request.
    static std::vector<IpAddress> asked_for(const std::vector<Sent>& sent) {
        std::vector<IpAddress> asked;
        for (const Sent& frame : sent)
            asked.push_back(frame.ethernet().type == EthernetFrame::TYPE_ARP &&
                                    frame.arp().operation == ArpPacket::REQUEST
                                ? frame.arp().target
                                : 0);
        return asked;
    }

    // How many ports are remembered for connections to that peer's port.
    int ports_remembered_for(IpAddress peer, uint16_t peer_port) const {
        int remembered = 0;
        for (uint32_t port = 1; port <= UINT16_MAX; ++port)
            remembered += network.port_remembered(static_cast<uint16_t>(port), peer, peer_port) ? 1 : 0;
        return remembered;
    }
};

TEST(Addresses, ParseOnlyDottedQuads) {
    EXPECT_EQ(IPv4::parse("010.0.2.15."), OURS);
    EXPECT_EQ(IPv4::text(*IPv4::parse("255.255.255.255")), "255.255.255.255");
    for (const char* text : {"", "1.2.3", "1.2.3.4.5", "256.1.1.1", "1..2.3", ".1.2.3.4", "0001.2.3.4", " 1.2.3.4",
                             "1.+2.3.4", "1.2.3.\xC3"})
        EXPECT_FALSE(IPv4::parse(text)) << text;
}

TEST(Checksum, FoldsEveryCarryAndPadsAnOddByte) {
    EXPECT_EQ(NetBytes::checksum(NetBytes::sum(from_hex("0001f203f4f5f6f7"))), 0x220D); // RFC 1071's example
    EXPECT_EQ(NetBytes::sum(from_hex("010203")), 0x0402u);
    EXPECT_EQ(NetBytes::checksum(0x1FFFF), 0xFFFE);
}

TEST(UnixTime, ConvertsBothWays) {
    EXPECT_EQ(UnixTime::from_utc({{2026, 12, 12}, 13, 20, 11}), 1797081611);
    EXPECT_EQ(UnixTime::text(UnixTime::from_utc({{2000, 0, 0}, 0, 0, 0})), "1999-12-31 00:00:00");
    EXPECT_EQ(UnixTime::text(951868799), "2000-02-29 23:59:59");
    EXPECT_EQ(UnixTime::text(UINT32_MAX), "2106-02-07 06:28:15");
}

TEST_F(Stack, SendsAnEchoRequestByteForByte) {
    configure();
    network.send_echo(GATEWAY, 0x1234, 7);
    network.poll();
    ByteVector expected = from_hex("02000a1b2c3d5254001234560800"
                                   "4500003c00014000400122b00a00020f0a000202"
                                   "08002cfc12340007");
    NetBytes::push(expected, Bytes::of("abcdefghijklmnopqrstuvwxyzabcdef"));
    EXPECT_EQ(take().at(0).bytes, expected);
}

// Running out of memory while a packet is held, or while the answer lets it go, loses no more than that packet, and
// leaves its sender's bound as it found it.
TEST_F(Stack, RunningOutOfMemoryAroundAHeldPacketLeavesItsSendersBoundWhole) {
    answers_arp = false;
    network.configure({OURS, 0xFFFF0000, GATEWAY, DNS});
    const ProgramMark::Held program = ProgramMark::make();
    const auto keeping = network.keeping_of(Asker(program));
    IpAddress hop = OURS;
    for (const bool in_the_answer : {false, true}) {
        for (int64_t failing = 0;; ++failing) {
            SCOPED_TRACE(testing::Message() << in_the_answer << " " << failing);
            ++hop;
            const auto send = [&] {
                network.for_asker(Asker(program), [&] { network.send_udp(50000, hop, 9, ByteVector(100)); });
            };
            FailingNew::failed = false;
            allocations_before_failure = in_the_answer ? -1 : failing;
            static_cast<void>(attempt(send));
            allocations_before_failure = -1;
            incoming.push_back(frame(ArpPacket{.operation = ArpPacket::REPLY, .sender = hop, .target = OURS}));
            allocations_before_failure = in_the_answer ? failing : -1;
            EXPECT_NO_THROW(network.poll());
            allocations_before_failure = -1;
            hear_arp(hop);
            EXPECT_LE(take().size(), 2u);
            EXPECT_EQ(keeping->held.kept(), 0u);
            if (!FailingNew::failed) {
                EXPECT_GT(failing, 2);
                break;
            }
        }
    }
}

// A frame that nothing wants counts as a sixteenth of one: a stranger's broadcasts of a type it does not speak, its ARP
// for others, a runt, a datagram for no socket.
TEST_F(Stack, TakesALimitedNumberOfFramesATurnAndCountsThemAll) {
    const auto socket = network.open_udp(7);
    const ByteVector wanted = frame(GATEWAY, UdpPacket{1, 7, 0, 0, {}});
    const ByteVector ignored[] = {
        EthernetFrame{MacAddress::BROADCAST, PEER_MAC, 0x88B5, ByteVector(46)}.encode(),
        frame(
            ArpPacket{.operation = ArpPacket::REQUEST, .sender_mac = PEER_MAC, .sender = OURS + 1, .target = OURS + 2}),
        ByteVector(13), frame(GATEWAY, UdpPacket{1, 8, 0, 0, {}})};
    std::deque<ByteVector> among_ignored;
    for (int i = 0; i < 16; ++i) {
        among_ignored.push_back(wanted);
        for (int j = 0; j < Network::IGNORED_FOR_ONE; ++j)
            among_ignored.push_back(ignored[j % 4]);
    }
    among_ignored.push_back(wanted);
    const std::pair<std::deque<ByteVector>, std::vector<int64_t>> cases[] = {
        {std::deque<ByteVector>(40, wanted), {32, 40}}, {among_ignored, {16 * 17, 16 * 17 + 1}}};
    for (const auto& [frames, taken] : cases) {
        const int64_t before = network.frames_in();
        incoming = frames;
        for (const int64_t so_far : taken) {
            network.poll();
            EXPECT_EQ(network.frames_in() - before, so_far);
        }
    }
}

// Dropped where the card put it, before anything is allocated: a stranger's broadcasts, its ARP for others, packets
// for others and for no socket or connection here.
TEST_F(Stack, AFrameThatNothingWantsCostsNoMemory) {
    configure();
    hear_arp(GATEWAY);
    const auto socket = network.open_udp(7);
    const auto connection = network.connect(SERVER, 80);
    const std::pair<const char*, ByteVector> frames[] = {
        {"of a type it does not speak",
         EthernetFrame{MacAddress::BROADCAST, PEER_MAC, 0x88B5, ByteVector(46)}.encode()},
        {"a stranger's ARP request for another",
         frame(ArpPacket{.operation = ArpPacket::REQUEST, .sender_mac = PEER_MAC, .sender = OURS + 1, .target = 1})},
        {"a runt", ByteVector(13)},
        {"a datagram for another", frame(GATEWAY, UdpPacket{1, 7, 0, 0, Bytes::of("x")}, OURS + 1)},
        {"a datagram for no socket", frame(GATEWAY, UdpPacket{1, 8, 0, 0, Bytes::of("x")})},
        {"a segment for no connection", frame(SERVER, TcpSegment{.source_port = 81, .destination_port = 9})},
        {"an echo reply that no ping awaits", frame(GATEWAY, IcmpMessage{.type = IcmpMessage::ECHO_REPLY})},
    };
    for (const auto& [name, bytes] : frames) {
        incoming.assign(100, bytes);
        const size_t before = bytes_allocated;
        network.poll();
        EXPECT_EQ(bytes_allocated, before) << name;
        EXPECT_THAT(incoming, IsEmpty()) << name;
    }
    EXPECT_THAT(take(), ElementsAre(testing::_));
}

// Up to four ticks' worth, so that what comes in at a steady rate is not slowed by a desktop that holds the processor
// past a tick.
TEST_F(Stack, TakesTheFramesOfTheTicksATurnCameLate) {
    const auto socket = network.open_udp(7);
    incoming.assign(1000, frame(GATEWAY, UdpPacket{1, 7, 0, 0, {}}));
    network.poll();
    const std::pair<Ticks, int64_t> turns[] = {{0, 32}, {1, 32}, {3, 96}, {4, 128}, {100, 128}, {0, 32}};
    for (const auto& [late, taken] : turns) {
        const int64_t before = network.frames_in();
        advance(late);
        network.poll();
        EXPECT_EQ(network.frames_in() - before, taken) << late;
    }
}

TEST_F(Stack, AnswersArpOnlyForItsOwnAddress) {
    hear_arp(GATEWAY, IPv4::NONE, ArpPacket::REQUEST);
    configure();
    hear_arp(GATEWAY, OURS + 1, ArpPacket::REQUEST);
    EXPECT_THAT(take(), IsEmpty());
    hear_arp(GATEWAY, OURS, ArpPacket::REQUEST);
    const Sent reply = take().at(0);
    EXPECT_EQ(reply.ethernet().destination, PEER_MAC);
    EXPECT_EQ(reply.arp().encode(), from_hex("0001080006040002"
                                             "5254001234560a00020f"
                                             "02000a1b2c3d0a000202"));
}

// ARP of another kind of card or address, or an operation that is neither question nor answer, says nothing of an
// Ethernet card's IPv4 address: it is neither answered nor learned from.
TEST_F(Stack, TakesOnlyArpOfEthernetAndIpv4) {
    answers_arp = false;
    configure();
    const auto with = [](auto field, auto value) {
        ArpPacket arp{.operation = ArpPacket::REQUEST, .sender_mac = PEER_MAC, .sender = GATEWAY, .target = OURS};
        arp.*field = value;
        return arp;
    };
    for (const ArpPacket& odd :
         {with(&ArpPacket::hardware_type, uint16_t{6}), with(&ArpPacket::protocol_type, uint16_t{0x86DD}),
          with(&ArpPacket::hardware_length, uint8_t{8}), with(&ArpPacket::protocol_length, uint8_t{16}),
          with(&ArpPacket::operation, uint16_t{3})})
        receive(frame(odd));
    EXPECT_THAT(take(), IsEmpty());
    network.send_echo(GATEWAY, 0, 0);
    EXPECT_THAT(asked_for(take()), ElementsAre(GATEWAY));
}

// A sender that it knows, or asks for, is updated by whatever it sends; a new one is learned only when it speaks to
// this machine. So strangers asking each other teach it nothing, and cannot push out a neighbour it talks to; when all
// the neighbours it keeps are known, the one longest unused makes room.
TEST_F(Stack, LearnsANewNeighbourOnlyFromWhatIsForThisMachine) {
    constexpr IpAddress STRANGER = OURS + 1, ASKED = OURS + 2;
    constexpr MacAddress MOVED{{2, 0, 0, 0, 0, 9}};
    struct Case {
        const char* name;
        IpAddress sender, target;
        uint16_t operation;
        bool learned;
    };
    const Case cases[] = {
        {"a stranger's request for another", STRANGER, OURS + 3, ArpPacket::REQUEST, false},
        {"a stranger's reply to another", STRANGER, OURS + 3, ArpPacket::REPLY, false},
        {"a stranger's request for this machine", STRANGER, OURS, ArpPacket::REQUEST, true},
        {"a stranger's reply to this machine", STRANGER, OURS, ArpPacket::REPLY, true},
        {"an answer to another from one asked for", ASKED, OURS + 3, ArpPacket::REPLY, true},
        {"a known one's request for another, from a new card", GATEWAY, OURS + 3, ArpPacket::REQUEST, true},
    };
    answers_arp = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeLan lan;
        lan.answers_arp = false;
        lan.configure();
        lan.receive(
            frame(ArpPacket{.operation = ArpPacket::REPLY, .sender_mac = PEER_MAC, .sender = GATEWAY, .target = OURS}));
        lan.network.send_echo(ASKED, 0, 0);
        lan.take();
        lan.receive(
            frame(ArpPacket{.operation = c.operation, .sender_mac = MOVED, .sender = c.sender, .target = c.target}));
        lan.take();
        lan.network.send_echo(c.sender, 0, 1);
        const auto sent = lan.take();
        ASSERT_THAT(sent, SizeIs(1));
        EXPECT_EQ(asked_for(sent)[0] == 0, c.learned);
        if (c.learned) {
            EXPECT_EQ(sent[0].ethernet().destination, MOVED);
        }
    }

    configure();
    hear_arp(GATEWAY);
    for (IpAddress stranger = 1; stranger <= 300; ++stranger)
        hear_arp(stranger, stranger + 1, ArpPacket::REQUEST);
    for (IpAddress neighbor = 1; neighbor < Neighbors::KEPT_NEIGHBORS; ++neighbor)
        hear_arp(OURS + neighbor);
    network.send_echo(GATEWAY, 0, 0);
    hear_arp(OURS + Neighbors::KEPT_NEIGHBORS);
    for (const IpAddress address : {GATEWAY, OURS + 1, OURS + 2})
        network.send_echo(address, 0, 0);
    EXPECT_THAT(asked_for(take()), ElementsAre(0, 0, OURS + 1, 0));
}

// It asks for a neighbour once a second, and after a few tries drops what waited and asks again only for what comes
// next. Then all that waits leaves together, in the order it was sent.
TEST_F(Stack, AsksForANeighbourOnceASecondAndGivesUpAfterAFew) {
    answers_arp = false;
    configure();
    std::vector<IpAddress> asked;
    uint16_t sequence = 0;
    for (Ticks tick = 0; tick < 450; ++tick, run(1)) {
        network.send_echo(SERVER, 1, sequence++);
        for (const IpAddress target : asked_for(take()))
            asked.push_back(target);
    }
    EXPECT_THAT(asked, ElementsAre(GATEWAY, GATEWAY, GATEWAY, GATEWAY, GATEWAY));
    hear_arp(GATEWAY);
    const auto released = take();
    ASSERT_THAT(released, SizeIs(150));
    for (size_t i = 0; i < released.size(); ++i)
        EXPECT_EQ(released[i].icmp().sequence, 300 + i);
}

// One program sends without pause to fifty neighbours that never answer, far beyond what its packets may take while
// they wait: it loses its own oldest, and nobody else's. Another program's 64 connections at once, the machine's first
// contact with the gateway, and the system's lookup of a name, all leave whole once their neighbours answer.
TEST_F(Stack, WhatWaitsForANeighbourCountsInItsSendersBound) {
    constexpr IpAddress SILENT = OURS + 100;
    constexpr size_t PAYLOAD = 100;
    answers_arp = false;
    configure();
    const ProgramMark::Held flooding = ProgramMark::make(), connecting = ProgramMark::make();
    std::map<IpAddress, std::vector<uint32_t>> flooded;
    const int floods = 6 * Network::HELD_BYTES_OF_A_PROGRAM / (PAYLOAD + Neighbors::COST_OF_HELD);
    for (uint32_t number = 0; number < floods; ++number) {
        const IpAddress silent = SILENT + number % 50;
        flooded[silent].push_back(number);
        network.for_asker(Asker(flooding), [&] {
            network.send_udp(50000, silent, 9, NetBytes::pack(std::tie(number), ByteVector(PAYLOAD - 4)));
        });
    }
    std::vector<std::shared_ptr<TcpConnection>> connections;
    for (int i = 0; i < 64; ++i)
        connections.push_back(network.for_asker(Asker(connecting), [&] { return network.connect(SERVER, 80); }));
    network.send_udp(53000, DNS, 53, {});
    const auto asked = asked_for(take());
    EXPECT_EQ(std::set<IpAddress>(asked.begin(), asked.end()).size(), 52u);
    EXPECT_EQ(asked.size(), 52u);

    hear_arp(GATEWAY);
    hear_arp(DNS);
    const auto released = take();
    ASSERT_THAT(released, SizeIs(65));
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(released[i].tcp().source_port, connections[i]->local_port());
    EXPECT_EQ(released[64].udp().destination_port, 53);

    hear_arp(SILENT + 7);
    std::vector<uint32_t> numbers;
    for (const Sent& sent : take()) {
        uint32_t number = 0;
        NetBytes::unpack(sent.udp().payload, std::tie(number));
        numbers.push_back(number);
    }
    const std::vector<uint32_t>& sent = flooded[SILENT + 7];
    ASSERT_GT(numbers.size(), 10u);
    ASSERT_LT(numbers.size(), sent.size() / 2);
    EXPECT_EQ(numbers, std::vector<uint32_t>(sent.end() - numbers.size(), sent.end()));
}

// Strangers on the wire cost the machine's own traffic nothing: those asking for it, hundreds of them, do not push out
// the gateway however long it went unused, and those pinging it from addresses that never answer ARP hold up the
// answers to their pings only, not the system's own packets for a neighbour it has yet to find.
TEST_F(Stack, StrangersPushOutNeitherTheGatewayNorTheSystemsOwnPackets) {
    answers_arp = false;
    configure();
    hear_arp(GATEWAY);
    for (IpAddress stranger = 1; stranger <= 200; ++stranger)
        receive(frame(OURS + 20 + stranger, IcmpMessage{.type = IcmpMessage::ECHO_REQUEST}));
    take();
    network.send_udp(53000, DNS, 53, {});
    EXPECT_THAT(asked_for(take()), ElementsAre(DNS));

    for (IpAddress stranger = 1; stranger <= 300; ++stranger)
        hear_arp(OURS + stranger, OURS, ArpPacket::REQUEST, MacAddress{{2, 0, 0, 0, 1, uint8_t(stranger)}});
    take();
    network.send_echo(GATEWAY, 0, 0);
    EXPECT_THAT(asked_for(take()), ElementsAre(0));
}

TEST_F(Stack, EchoesOnlySoundPacketsThatAreForIt) {
    configure();
    hear_arp(GATEWAY);
    const IcmpMessage ping{IcmpMessage::ECHO_REQUEST, 0, 0, 5, 6, Bytes::of("odd")};
    const auto with = [&](size_t offset, uint8_t byte) {
        ByteVector bytes = frame(GATEWAY, ping);
        bytes.resize(60);
        bytes.at(offset) = byte;
        return bytes;
    };
    for (const ByteVector& dropped :
         {with(14, 0x44), with(14, 0x65), with(17, 47), with(17, 19), with(20, 0x20), with(21, 1), with(33, 16)})
        receive(dropped);
    EXPECT_THAT(take(), IsEmpty());

    for (const ByteVector& answered : {with(33, 15), with(33, 255), frame(GATEWAY, ping, IPv4::BROADCAST)}) {
        receive(answered);
        const Sent reply = take().at(0);
        EXPECT_EQ(reply.icmp().type, IcmpMessage::ECHO_REPLY);
        EXPECT_EQ(Bytes::as_text(reply.icmp().payload), "odd");
        EXPECT_EQ(NetBytes::checksum(NetBytes::sum(reply.ip().payload)), 0);
    }
}

TEST_F(Stack, UdpSocketsKeepTheFirstDatagramsAndHonourTheLengthField) {
    const auto replaced = network.open_udp(7), socket = network.open_udp(7);
    replaced->close();
    const auto hear = [&](uint8_t length) {
        ByteVector bytes = frame(GATEWAY, UdpPacket{length, 7, 0, 0, Bytes::of("abc")});
        bytes[39] = length;
        receive(bytes);
    };
    hear(7);
    hear(12);
    EXPECT_FALSE(socket->waiting());
    hear(10);
    for (int i = 0; i < 20; ++i)
        hear(8);
    EXPECT_THAT(socket->take()->payload, ElementsAre('a', 'b'));
    EXPECT_TRUE(socket->waiting());
    socket->close();
    hear(8);
    EXPECT_FALSE(socket->take());
}

TEST_F(Stack, NeverSendsAUdpChecksumOfZero) {
    network.send_udp(1, IPv4::BROADCAST, 2, ByteVector(2));
    uint16_t cancelling = take().at(0).udp().checksum;
    network.send_udp(1, IPv4::BROADCAST, 2, NetBytes::pack(std::tie(cancelling)));
    EXPECT_EQ(take().at(0).udp().checksum, 0xFFFF);
}

TEST_F(Stack, HandsOutFreePortsAtRandom) {
    std::vector<std::shared_ptr<UdpSocket>> taken;
    for (uint16_t port = 49152; port < 50152; ++port)
        taken.push_back(network.open_udp(port));
    const auto connection = network.connect(SERVER, 80);
    std::set<uint16_t> ports;
    for (int i = 0; i < 200; ++i)
        ports.insert(network.next_port());
    EXPECT_GE(*ports.begin(), 50152);
    EXPECT_FALSE(ports.contains(connection->local_port()));
    EXPECT_GT(ports.size(), 190u);
    EXPECT_GT(*ports.rbegin() - *ports.begin(), 10000);
}

// A peer may still remember a connection that has ended here, and would refuse a new one on the same ports; another
// peer never knew it.
TEST_F(Stack, DrawsNoPortOfAConnectionThatEndedLatelyForItsPeer) {
    configure();
    web_server = [](const std::string&) { return "HTTP/1.0 200 OK\r\n\r\n"; };
    std::set<uint16_t> ended;
    for (int i = 0; i < 300; ++i) {
        const auto connection = network.connect(SERVER, 80);
        connection->write("GET / HTTP/1.0\r\n\r\n");
        network.poll();
        network.poll();
        connection->close();
        network.poll();
        ASSERT_TRUE(connection->gone() && !connection->failed());
        ended.insert(connection->local_port());
    }
    network.poll();
    const auto drawn_again = [&](uint16_t remote_port) {
        int again = 0;
        for (int i = 0; i < 2000; ++i) {
            const auto connection = network.connect(SERVER, remote_port);
            again += ended.contains(connection->local_port());
            connection->abort();
        }
        network.poll();
        take();
        return again;
    };
    EXPECT_EQ(drawn_again(80), 0);
    EXPECT_GT(drawn_again(81), 0);
    advance(Network::REMEMBERED_TICKS - 1);
    EXPECT_EQ(drawn_again(80), 0);
    advance(1);
    EXPECT_GT(drawn_again(80), 0);
}

// Programs that hold what they open take each its own share of the ports and no more, so that the next program still
// gets one; three of them take the programs' whole part, and the fourth is refused too. A socket on a drawn port counts
// in it, one below the drawn ports does not. The system still connects, to the last free port, and never on a port
// that a live connection has. Closing gives a port back. A program may not take a port that the system's work has
// either.
TEST_F(Stack, EachProgramHoldsNoMoreThanItsShareOfPorts) {
    configure();
    hear_arp(GATEWAY);
    const ProgramMark::Held programs[] = {ProgramMark::make(), ProgramMark::make(), ProgramMark::make(),
                                          ProgramMark::make()};
    std::vector<std::shared_ptr<void>> held;
    using Way = std::function<std::shared_ptr<void>(int made)>;
    const Way connecting = [&](int) { return network.connect(SERVER, 80); };
    const Way drawn = [&](int) { return network.open_udp(network.next_port()); };
    const Way either = [&](int made) { return made % 2 ? connecting(made) : drawn(made); };
    const auto as = [&](const ProgramMark::Held& program, const auto& action) {
        return network.for_asker(Asker(program), action);
    };
    const auto hold_until_refused = [&](const ProgramMark::Held& program, const Way& way) {
        int made = 0;
        for (; made <= Network::PORTS; ++made) {
            std::shared_ptr<void> opened;
            if (attempt([&] { opened = as(program, [&] { return way(made); }); }))
                break;
            held.push_back(std::move(opened));
        }
        return std::pair(made, attempt([&] { as(program, [&] { way(made); }); })->describe());
    };
    const std::string own_share = "IOError: this program holds all 4096 local ports that one program may have at "
                                  "once; closing a socket or a connection gives one back";
    const Way* ways[] = {&connecting, &drawn, &either};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hold_until_refused(programs[i], *ways[i]), std::pair(Network::PORTS_OF_A_PROGRAM, own_share)) << i;
    const auto last_drawn = std::static_pointer_cast<UdpSocket>(held[2 * Network::PORTS_OF_A_PROGRAM - 1]);
    const auto below_the_drawn = as(programs[1], [&] { return network.open_udp(1000); });
    EXPECT_EQ(hold_until_refused(programs[3], connecting),
              std::pair(0, std::string("IOError: programs hold all 12288 local ports that they may have at once; "
                                       "closing a socket or a connection gives one back")));

    std::vector<std::shared_ptr<TcpConnection>> systems;
    std::set<uint16_t> live;
    while (!attempt([&] { systems.push_back(network.connect(SERVER, 80)); }))
        live.insert(systems.back()->local_port());
    EXPECT_EQ(live.size(), systems.size());
    EXPECT_EQ(live.size(), size_t{Network::PORTS - 3 * Network::PORTS_OF_A_PROGRAM});
    EXPECT_EQ(attempt([&] { network.connect(SERVER, 80); })->describe(), "IOError: no local port is free");

    as(programs[1], [&] { last_drawn->close(); });
    EXPECT_EQ(as(programs[1], [&] { return network.open_udp(network.next_port()); })->port(), last_drawn->port());
    held.clear();
    systems.clear();
    network.poll();
    advance(Network::REMEMBERED_TICKS);
    const auto lookup = network.start<DnsLookup>("x");
    network.poll();
    network.poll();
    const uint16_t asking = take().back().udp().source_port;
    const auto taken =
        attempt([&] { network.for_asker(Asker(programs[0]), [&] { return network.open_udp(asking); }); });
    EXPECT_EQ(taken->describe(), fmt::format("IOError: port {} is in the system's use", asking));
}

// A program's draw of a port looks at none of the others' sockets and connections: 2,000 sockets opened on drawn ports
// and closed, and as many connections made and aborted, take about as long beside two programs that hold 4,000 sockets
// and 90 connections each as beside none.
TEST_F(Stack, ADrawLooksAtNoOtherProgramsThings) {
    configure();
    hear_arp(GATEWAY);
    const ProgramMark::Held drawing = ProgramMark::make(), others[] = {ProgramMark::make(), ProgramMark::make()};
    const auto draws = [&] {
        const auto began = std::chrono::steady_clock::now();
        network.for_asker(Asker(drawing), [&] {
            for (int each = 0; each < 2000; ++each) {
                network.open_udp(network.next_port())->close();
                network.connect(SERVER, 80)->abort("done");
            }
        });
        network.poll();
        return std::chrono::steady_clock::now() - began;
    };
    const auto alone = draws();
    std::vector<std::shared_ptr<void>> held;
    for (const ProgramMark::Held& other : others)
        network.for_asker(Asker(other), [&] {
            for (int each = 0; each < 4000; ++each)
                held.push_back(network.open_udp(network.next_port()));
            for (int each = 0; each < 90; ++each)
                held.push_back(network.connect(SERVER, 80));
        });
    const auto beside = draws();
    EXPECT_LT(beside, 4 * alone + std::chrono::milliseconds(20))
        << std::chrono::duration_cast<std::chrono::milliseconds>(alone).count() << " ms alone";
}

// Only a connection that both ends closed in order leaves its port waiting for its peer: one aborted, refused, reset or
// never answered left the peer nothing that a new one could meet. So four programs that connect to one silent peer's
// port and abort, over and over, are refused nothing, and leave all its ports to others.
TEST_F(Stack, OnlyAConnectionClosedInOrderLeavesItsPortWaiting) {
    enum class Way { ABORTED, REFUSED, RESET, UNANSWERED, CLOSED_IN_ORDER };
    configure();
    hear_arp(GATEWAY);
    const ProgramMark::Held program = ProgramMark::make();
    uint16_t peer_port = 100;
    for (const Way way : {Way::ABORTED, Way::REFUSED, Way::RESET, Way::UNANSWERED, Way::CLOSED_IN_ORDER}) {
        SCOPED_TRACE(static_cast<int>(way));
        ++peer_port;
        web_server = nullptr;
        ending = Ending::FIN;
        if (way == Way::RESET || way == Way::CLOSED_IN_ORDER)
            web_server = [](const std::string&) { return "HTTP/1.0 200 OK\r\n\r\n"; };
        if (way == Way::RESET)
            ending = Ending::RESET;
        const auto connection = network.for_asker(Asker(program), [&] { return network.connect(SERVER, peer_port); });
        const TcpSegment syn = take().back().tcp();
        if (way == Way::ABORTED)
            connection->abort();
        if (way == Way::REFUSED)
            receive(frame(SERVER, TcpSegment{.source_port = peer_port,
                                             .destination_port = syn.source_port,
                                             .confirmed = syn.sequence + 1,
                                             .flags = TcpSegment::RST | TcpSegment::ACK}));
        if (way == Way::RESET || way == Way::CLOSED_IN_ORDER) {
            connection->write("GET / HTTP/1.0\r\n\r\n");
            network.poll();
            network.poll();
            connection->close();
        }
        if (way == Way::UNANSWERED)
            run(TcpConnection::TRIES * TcpConnection::RESEND_TICKS);
        network.poll();
        EXPECT_TRUE(connection->gone());
        EXPECT_EQ(connection->failed(), way != Way::CLOSED_IN_ORDER) << connection->error();
        EXPECT_EQ(ports_remembered_for(SERVER, peer_port), way == Way::CLOSED_IN_ORDER ? 1 : 0);
        EXPECT_EQ(network.port_remembered(connection->local_port(), SERVER, peer_port), way == Way::CLOSED_IN_ORDER);
        take();
    }

    web_server = nullptr;
    const ProgramMark::Held looping[] = {ProgramMark::make(), ProgramMark::make(), ProgramMark::make(),
                                         ProgramMark::make()};
    for (int made = 0; made < Network::PORTS + Network::PORTS / 4; ++made) {
        const auto connection = network.for_asker(Asker(looping[made % 4]), [&] { return network.connect(SERVER, 9); });
        connection->abort();
        if (made % 1000 == 0) {
            network.poll();
            take();
        }
    }
    network.poll();
    EXPECT_EQ(ports_remembered_for(SERVER, 9), 0);
    take();
}

// Of the ports that programs' connections closed in order leave waiting for one peer's port, only its part waits, the
// longest-waiting forgotten first, however many programs connect to it: the system and others still find all the rest
// of its ports. What one program leaves waiting for all peers limits it alone, at all but those kept free of any one
// program; another program still connects to those peers, and so does the system. Once they have waited, the ports
// are the first program's again.
TEST_F(Stack, WhatWaitsForOnePeersPortTakesNoMoreThanItsPart) {
    configure();
    hear_arp(GATEWAY);
    web_server = [](const std::string&) { return "HTTP/1.0 200 OK\r\n\r\n"; };
    const ProgramMark::Held looping = ProgramMark::make(), other = ProgramMark::make();
    const auto as = [&](const ProgramMark::Held& program, const auto& action) {
        return network.for_asker(Asker(program), action);
    };
    // Closed in order, to the peer's port.
    const auto closes = [&](const ProgramMark::Held& program, uint16_t peer_port) {
        const auto connection = as(program, [&] { return network.connect(SERVER, peer_port); });
        connection->write("GET / HTTP/1.0\r\n\r\n");
        connection->close();
        // Now and then the peer's address is asked again first.
        for (int poll = 0; poll < 4 && !connection->gone(); ++poll)
            network.poll();
        take();
        EXPECT_TRUE(connection->gone() && !connection->failed()) << connection->error();
        return connection->local_port();
    };
    std::vector<uint16_t> ended;
    for (int made = 0; made < Network::PORTS_WAITING_FOR_A_PEER + 300; ++made)
        ended.push_back(closes(made % 2 ? looping : other, 80));
    EXPECT_EQ(ports_remembered_for(SERVER, 80), Network::PORTS_WAITING_FOR_A_PEER);
    EXPECT_FALSE(network.port_remembered(ended[299], SERVER, 80));
    EXPECT_TRUE(network.port_remembered(ended[300], SERVER, 80));
    std::vector<std::shared_ptr<TcpConnection>> systems;
    while (!attempt([&] { systems.push_back(network.connect(SERVER, 80)); })) {
    }
    EXPECT_EQ(systems.size(), size_t{Network::PORTS - Network::PORTS_WAITING_FOR_A_PEER});
    systems.clear();
    while (!network.connections().empty())
        run(TcpConnection::LINGER_TICKS);
    incoming.clear();
    take();
    advance(Network::REMEMBERED_TICKS);

    int made = 0;
    for (; !attempt([&] { closes(looping, static_cast<uint16_t>(1000 + made % 8)); }); ++made) {
    }
    EXPECT_EQ(made, Network::PORTS - Network::PORTS_KEPT_FOR_THE_SYSTEM);
    const std::string refusal = "IOError: this program has used all but 1024 of the 16384 local ports in the last "
                                "two minutes; a port is free again two minutes after its connection ended";
    EXPECT_EQ(attempt([&] { as(looping, [&] { network.connect(SERVER, 81); }); })->describe(), refusal);
    EXPECT_EQ(attempt([&] { as(looping, [&] { network.next_port(); }); })->describe(), refusal);
    EXPECT_FALSE(attempt([&] { as(other, [&] { network.open_udp(network.next_port()); }); }));
    EXPECT_FALSE(attempt([&] { as(other, [&] { network.start<DnsLookup>("x"); }); }));
    EXPECT_TRUE(as(other, [&] { return network.connect(SERVER, 1000); }));
    EXPECT_TRUE(network.connect(SERVER, 1001));
    network.poll();
    take();
    advance(Network::REMEMBERED_TICKS);
    EXPECT_TRUE(as(looping, [&] { return network.connect(SERVER, 1000); }));
}

// The apps that a program launches count in its share, of ports as of what their sockets keep, though each is a
// program of its own that reaches only what it opened; a program that launched none still has its whole share.
TEST_F(Stack, AppsThatAProgramLaunchedCountInItsShare) {
    configure();
    const ProgramMark::Held launcher = ProgramMark::make(), stranger = ProgramMark::make();
    const ProgramMark::Held apps[] = {ProgramMark::counted_in(*launcher), ProgramMark::counted_in(*launcher),
                                      ProgramMark::counted_in(*ProgramMark::counted_in(*launcher))};
    std::vector<std::shared_ptr<UdpSocket>> held;
    const auto hold_until_refused = [&](const ProgramMark::Held& program) {
        int made = 0;
        while (!attempt([&] {
            held.push_back(network.for_asker(Asker(program), [&] { return network.open_udp(network.next_port()); }));
        }))
            ++made;
        return made;
    };
    EXPECT_EQ(hold_until_refused(apps[0]), Network::PORTS_OF_A_PROGRAM);
    for (const auto& program : {apps[1], apps[2], launcher})
        EXPECT_EQ(hold_until_refused(program), 0);
    EXPECT_EQ(hold_until_refused(stranger), Network::PORTS_OF_A_PROGRAM);
    EXPECT_EQ(network.keeping_of(Asker(apps[2])), network.keeping_of(Asker(launcher)));
    EXPECT_NE(network.keeping_of(Asker(stranger)), network.keeping_of(Asker(launcher)));
    const uint16_t apps_port = held.front()->port();
    EXPECT_EQ(attempt([&] { network.for_asker(Asker(launcher), [&] { network.close_udp(apps_port); }); })->describe(),
              fmt::format("IOError: port {} is another program's", apps_port));
}

// What a program holds of the network is its own only while it lives: though something still holds its connections,
// sockets and pings once it ends (a global, say), they count in no share, so that three programs that each fill their
// share and end, one after another, leave the next its whole share. Apps that their launcher outlives give back what
// they held in its share. What is still held says that its program has ended.
TEST_F(Stack, WhatAProgramHeldOfTheNetworkIsGoneWhenItEnds) {
    enum class Held { CONNECTION, SOCKET, PING, LAUNCHED_APPS_CONNECTION };
    configure();
    hear_arp(GATEWAY);
    uint16_t peer_port = 80;
    for (const Held held : {Held::CONNECTION, Held::SOCKET, Held::PING, Held::LAUNCHED_APPS_CONNECTION}) {
        SCOPED_TRACE(static_cast<int>(held));
        std::vector<std::shared_ptr<TcpConnection>> connections;
        std::vector<std::shared_ptr<UdpSocket>> sockets;
        std::vector<std::shared_ptr<Ping>> pings;
        // To a peer of its own for each program, which remembers none of the others' ports.
        const auto hold_until_refused = [&](const ProgramMark::Held& program) {
            ++peer_port;
            for (int made = 0;; ++made)
                if (attempt([&] {
                        network.for_asker(Asker(program), [&] {
                            if (held == Held::SOCKET)
                                sockets.push_back(network.open_udp(network.next_port()));
                            else if (held == Held::PING)
                                network.watch_echoes(
                                    pings.emplace_back(std::make_shared<Ping>(network, "10.0.2.9", 1)));
                            else
                                connections.push_back(network.connect(SERVER, peer_port));
                        });
                    }))
                    return made;
        };
        const int share = held == Held::PING ? Network::PINGS_OF_A_PROGRAM : Network::PORTS_OF_A_PROGRAM;
        // What the apps' connections leave waiting out their two minutes still limits their launcher, as its own
        // would, so that launching is no way around it: two apps leave it its share.
        const int ending = held == Held::LAUNCHED_APPS_CONNECTION ? 2 : 3;
        ProgramMark::Held launcher = ProgramMark::make();
        for (int ended = 0; ended < ending; ++ended) {
            ProgramMark::Held program =
                held == Held::LAUNCHED_APPS_CONNECTION ? ProgramMark::counted_in(*launcher) : ProgramMark::make();
            EXPECT_EQ(hold_until_refused(program), share);
            program.reset();
            network.poll();
        }
        ProgramMark::Held next = held == Held::LAUNCHED_APPS_CONNECTION ? launcher : ProgramMark::make();
        EXPECT_EQ(hold_until_refused(next), share);
        if (held == Held::SOCKET)
            EXPECT_NE(network.udp_socket(sockets.front()->port()), sockets.front());
        else if (held == Held::PING)
            EXPECT_EQ(pings.front()->error(), "its program has ended");
        else
            EXPECT_EQ(connections.front()->error(), "its program has ended");
        next.reset();
        launcher.reset();
        network.poll();
        take();
    }
}

// Strangers fill the sockets of three programs, one program after another, and the system's: each program keeps no
// more than its bound, its sockets' own cost and what arrived together, and the system's socket keeps its own queue.
// Though the three keep all that programs may together, a fourth opens its sockets, and the first datagrams that come
// are kept on their floors as far as its floor reaches, however many sockets it opened; a fifth with one socket keeps
// its first datagram too. Closing gives back what a program's sockets kept, and so does the program's end, though
// something still holds them.
TEST_F(Stack, WhatAProgramsSocketsKeepIsBoundedTogether) {
    configure();
    constexpr int SOCKETS = 400;
    const ByteVector payload(1400, 'f');
    ProgramMark::Held programs[] = {ProgramMark::make(), ProgramMark::make(), ProgramMark::make(), ProgramMark::make(),
                                    ProgramMark::make()};
    std::vector<std::shared_ptr<UdpSocket>> sockets[std::size(programs)];
    const auto open = [&](size_t p, int count) {
        return attempt([&] {
            while (static_cast<int>(sockets[p].size()) < count)
                sockets[p].push_back(network.for_asker(Asker(programs[p]), [&] {
                    return network.open_udp(static_cast<uint16_t>(20000 + p * SOCKETS + sockets[p].size()));
                }));
        });
    };
    const auto systems = network.open_udp(9000);
    const auto flood = [&](const std::vector<std::shared_ptr<UdpSocket>>& targets) {
        for (size_t datagram = 0; datagram < UdpSocket::KEPT_DATAGRAMS; ++datagram)
            for (const auto& socket : targets)
                receive(frame(GATEWAY, UdpPacket{7777, socket->port(), 0, 0, payload}));
    };
    const auto taken = [](const std::vector<std::shared_ptr<UdpSocket>>& from) {
        int count = 0;
        for (const auto& socket : from)
            for (; socket->take(); ++count) {
            }
        return count;
    };
    const size_t datagram_cost = payload.size() + UdpSocket::DATAGRAM_COST;
    const int bound = (Network::DATAGRAM_BYTES_OF_A_PROGRAM - SOCKETS * UdpSocket::SOCKET_COST) / datagram_cost;
    ASSERT_LT(bound, SOCKETS * int{UdpSocket::KEPT_DATAGRAMS});
    for (size_t p = 0; p < 3; ++p) {
        ASSERT_FALSE(open(p, SOCKETS));
        flood(sockets[p]);
    }
    flood({systems});
    ASSERT_FALSE(open(3, SOCKETS));
    ASSERT_FALSE(open(4, 1));
    flood(sockets[3]);
    flood(sockets[4]);
    EXPECT_EQ(taken(sockets[3]), static_cast<int>(Network::DATAGRAM_FLOOR_OF_A_PROGRAM / datagram_cost));
    EXPECT_EQ(taken(sockets[4]), 1);
    EXPECT_EQ(taken({systems}), int{UdpSocket::KEPT_DATAGRAMS});

    for (const auto& socket : sockets[0])
        socket->close();
    programs[1].reset();
    network.open_udp(9001);
    flood(sockets[3]);
    EXPECT_EQ(taken(sockets[0]), 0);
    EXPECT_EQ(taken(sockets[1]), 0);
    EXPECT_EQ(taken(sockets[2]), bound);
    EXPECT_EQ(taken(sockets[3]), bound);
}

// One program opens 8,000 sockets below the drawn ports, which take no port of its share, and a stranger sends one
// datagram to each: they keep what the program's bound leaves beside their own cost. A socket beyond the bound is
// refused, and closing them all gives everything back.
TEST_F(Stack, AProgramsManySocketsOpenAndKeepNoMoreThanTheBound) {
    configure();
    constexpr int SOCKETS = 8000;
    const ByteVector payload(1400, 'f');
    const ProgramMark::Held program = ProgramMark::make();
    const auto as_program = [&](const auto& action) { return network.for_asker(Asker(program), action); };
    std::vector<std::shared_ptr<UdpSocket>> sockets;
    for (int i = 0; i < SOCKETS; ++i)
        sockets.push_back(as_program([&] { return network.open_udp(static_cast<uint16_t>(30000 + i)); }));
    for (const auto& socket : sockets)
        receive(frame(GATEWAY, UdpPacket{7777, socket->port(), 0, 0, payload}));
    const auto ledger = network.keeping_of(Asker(program));
    const size_t bound = (Network::DATAGRAM_BYTES_OF_A_PROGRAM - SOCKETS * UdpSocket::SOCKET_COST) /
                         (payload.size() + UdpSocket::DATAGRAM_COST);
    EXPECT_EQ(std::ranges::count_if(sockets, [&](const auto& socket) { return socket->waiting(); }), bound);
    EXPECT_LE(ledger->datagrams.kept(), Network::DATAGRAM_BYTES_OF_A_PROGRAM);

    const size_t room = Network::DATAGRAM_BYTES_OF_A_PROGRAM - ledger->datagrams.kept();
    std::vector<std::shared_ptr<UdpSocket>> more;
    const auto refusal = attempt([&] {
        for (;;)
            more.push_back(as_program([&] { return network.open_udp(static_cast<uint16_t>(40000 + more.size())); }));
    });
    EXPECT_EQ(refusal->describe(), "IOError: this program's sockets keep all 6291456 bytes that one program's may; "
                                   "closing a socket gives back what it keeps");
    EXPECT_EQ(more.size(), room / UdpSocket::SOCKET_COST);
    as_program([&] {
        for (const auto& socket : sockets)
            socket->close();
        for (const auto& socket : more)
            socket->close();
    });
    EXPECT_EQ(ledger->datagrams.kept(), 0u);
}

// What an open socket costs the memory, the network's map of ports and the allocator's own part included, is no more
// than what it counts in its program's bound.
TEST_F(Stack, AnOpenSocketTakesNoMoreThanItsCost) {
    constexpr int SOCKETS = 1000;
    const ProgramMark::Held program = ProgramMark::make();
    std::vector<std::shared_ptr<UdpSocket>> sockets;
    sockets.reserve(SOCKETS);
    network.for_asker(Asker(program), [&] {
        network.open_udp(1).reset();
        const size_t before = bytes_allocated;
        for (int i = 0; i < SOCKETS; ++i)
            sockets.push_back(network.open_udp(static_cast<uint16_t>(2 + i)));
        EXPECT_LE((bytes_allocated - before) / SOCKETS, UdpSocket::SOCKET_COST);
    });
}

// Servers that pour into connections as much as each window says.
struct Pouring : Stack {
    static constexpr size_t MOST_POURED = 3 << 20, LONGEST_SEGMENT = 60000;

    struct Poured {
        std::shared_ptr<TcpConnection> connection;
        uint32_t ours, next = 1, window = 0;
    };

    Pouring() {
        configure();
        hear_arp(GATEWAY);
    }

    void hear(Poured& poured, uint8_t flags, size_t bytes) {
        receive(frame(SERVER, TcpSegment{.source_port = 80,
                                         .destination_port = poured.connection->local_port(),
                                         .sequence = poured.next - 1 + (flags & SYN ? 0 : 1),
                                         .confirmed = poured.ours,
                                         .flags = flags,
                                         .window = 0xFFFF,
                                         .payload = ByteVector(bytes, 'x')}));
        const TcpSegment answer = take().back().tcp();
        poured.next = answer.confirmed;
        poured.window = answer.window;
    }

    Poured open(const ProgramMark::Held& program) {
        Poured poured{network.for_asker(Asker(program), [&] { return network.connect(SERVER, 80); })};
        poured.ours = take().back().tcp().sequence + 1;
        hear(poured, SYN | ACK, 0);
        return poured;
    }

    void pour(Poured& poured) {
        while (poured.window > 0 && poured.connection->received().size() < MOST_POURED)
            hear(
                poured, ACK,
                std::min<size_t>({poured.window, LONGEST_SEGMENT, MOST_POURED - poured.connection->received().size()}));
    }
};

// Servers pour into three connections of one program and one of another's, as much as each window says: the first
// program's keep no more than its bound together, the window they say falls to nothing, and what a server sends beyond
// it is not taken; the other program's connection takes what comes. Once one connection is let go, the others take
// more and say so.
TEST_F(Pouring, WhatAProgramsConnectionsKeepIsBoundedTogether) {
    const ProgramMark::Held first = ProgramMark::make(), second = ProgramMark::make();
    Poured poured[] = {open(first), open(first), open(first)};
    for (Poured& each : poured)
        pour(each);
    size_t kept = 0;
    for (const Poured& each : poured) {
        EXPECT_FALSE(each.connection->failed()) << each.connection->error();
        kept += each.connection->received().size();
    }
    EXPECT_EQ(kept, Network::STREAM_BYTES_OF_A_PROGRAM);
    EXPECT_EQ(poured[2].window, 0u);
    const uint32_t stood = poured[2].next;
    hear(poured[2], ACK, 1000);
    EXPECT_EQ(poured[2].next, stood);
    EXPECT_EQ(poured[2].window, 0u);

    Poured others = open(second);
    pour(others);
    EXPECT_EQ(others.connection->received().size(), MOST_POURED);

    poured[0].connection->let_go();
    hear(poured[2], ACK, 1000);
    EXPECT_EQ(poured[2].next, stood + 1000);
    EXPECT_EQ(poured[2].window, 0xFFFFu);
}

// Three programs' connections keep all that programs may together: a fourth program's connection still says a window
// of a full segment, keeps the segment, and then says none; one of the first three says none from the start.
TEST_F(Pouring, AConnectionKeepsOneSegmentThoughProgramsKeepAllTheyMay) {
    const ProgramMark::Held programs[] = {ProgramMark::make(), ProgramMark::make(), ProgramMark::make(),
                                          ProgramMark::make()};
    std::vector<Poured> poured;
    for (size_t p = 0; p < 3; ++p)
        for (int i = 0; i < 3; ++i)
            pour(poured.emplace_back(open(programs[p])));
    Poured full = open(programs[0]), fourth = open(programs[3]);
    EXPECT_EQ(full.window, 0u);
    EXPECT_EQ(fourth.window, TcpConnection::SEGMENT_BYTES);
    hear(fourth, ACK, TcpConnection::SEGMENT_BYTES + 100);
    EXPECT_EQ(fourth.connection->received().size(), TcpConnection::SEGMENT_BYTES);
    EXPECT_EQ(fourth.window, 0u);
}

// Every way a program's connection ends, with room set aside for its answer and without: once nothing reads it, what
// it kept is given back, and only once, so that a sibling's that the program still holds counts whole, in its own
// bound and in that of all programs. An abort, a timeout, letting go and the program's end give it back at once, and
// drop what arrived; a reset and an ending in order leave what arrived to be read, until it is let go or dropped. The
// program's end gives back all that its connections kept, though something still holds them.
TEST_F(Pouring, EveryWayAConnectionEndsGivesBackWhatItKeptOnce) {
    enum class Way { ABORTED, TIMED_OUT, LET_GO, PROGRAM_ENDED, RESET, CLOSED_IN_ORDER, DROPPED };
    constexpr size_t POURED = 100'000, SIBLINGS = 30'000, ROOM = 200'000;
    for (const Way way : {Way::ABORTED, Way::TIMED_OUT, Way::LET_GO, Way::PROGRAM_ENDED, Way::RESET,
                          Way::CLOSED_IN_ORDER, Way::DROPPED})
        for (const bool with_room : {false, true}) {
            SCOPED_TRACE(fmt::format("{} {}", static_cast<int>(way), with_room));
            ProgramMark::Held program = ProgramMark::make();
            const auto keeping = network.keeping_of(Asker(program));
            Poured sibling = open(program);
            hear(sibling, ACK, SIBLINGS);
            Poured ending{network.for_asker(Asker(program), [&] {
                return network.connect(
                    SERVER, 80, with_room ? AnswerRooms::take_if_there(keeping->answers(), ROOM) : AnswerRooms::Room());
            })};
            ending.ours = take().back().tcp().sequence + 1;
            hear(ending, SYN | ACK, 0);
            ending.connection->write("GET");
            take();
            while (ending.connection->received().size() < POURED)
                hear(ending, ACK,
                     std::min<size_t>(TcpConnection::SEGMENT_BYTES, POURED - ending.connection->received().size()));
            EXPECT_EQ(keeping->stream.kept(), SIBLINGS + (with_room ? ROOM : POURED));
            EXPECT_EQ(network.stream_of_programs().kept(), keeping->stream.kept());

            const auto ends = [&] {
                switch (way) {
                case Way::ABORTED: return ending.connection->abort();
                case Way::TIMED_OUT: return run(TcpConnection::TRIES * TcpConnection::RESEND_TICKS);
                case Way::LET_GO: return ending.connection->let_go();
                case Way::PROGRAM_ENDED: program.reset(); return network.poll();
                case Way::RESET:
                    return receive(frame(SERVER, TcpSegment{.source_port = 80,
                                                            .destination_port = ending.connection->local_port(),
                                                            .sequence = ending.next,
                                                            .flags = RST}));
                case Way::CLOSED_IN_ORDER:
                    ending.connection->close();
                    take();
                    ending.ours += 4; // what was written, and the FIN
                    return hear(ending, FIN | ACK, 0);
                case Way::DROPPED: ending.connection.reset(); return network.poll();
                }
            };
            ends();
            take();
            const bool left_to_read = way == Way::RESET || way == Way::CLOSED_IN_ORDER;
            if (ending.connection && ending.connection->failed()) {
                const auto refusal = attempt([&] { ending.connection->write("more"); });
                EXPECT_EQ(refusal ? refusal->describe() : "written",
                          "IOError: the connection has failed: " + ending.connection->error());
            }
            if (ending.connection) {
                EXPECT_TRUE(way == Way::LET_GO || ending.connection->failed() || ending.connection->gone());
                EXPECT_EQ(ending.connection->received().size(), left_to_read ? POURED : 0);
            }
            // Let go, or gone and dropped.
            if (left_to_read) {
                EXPECT_TRUE(ending.connection->gone());
                EXPECT_EQ(keeping->stream.kept(), SIBLINGS + (with_room ? ROOM : POURED));
                if (with_room)
                    ending.connection->let_go();
                else
                    ending.connection.reset();
            }
            const size_t siblings = way == Way::PROGRAM_ENDED ? 0 : SIBLINGS;
            EXPECT_EQ(keeping->stream.kept(), siblings);
            EXPECT_EQ(network.stream_of_programs().kept(), siblings);
            if (ending.connection) {
                ending.connection->let_go();
                network.for_asker(Asker(), [&] { ending.connection->abort(); });
                ending.connection.reset();
            }
            network.poll();
            EXPECT_EQ(keeping->stream.kept(), siblings);
            EXPECT_EQ(network.stream_of_programs().kept(), siblings);
            EXPECT_EQ(keeping->answers()->held(), 0);
            if (way == Way::PROGRAM_ENDED) {
                EXPECT_EQ(sibling.connection->error(), "its program has ended");
            }
            sibling.connection.reset();
            program.reset();
            network.poll();
            take();
            EXPECT_EQ(network.stream_of_programs().kept(), 0u);
        }
}

// Every way to a socket, tried by each asker on a program's socket and on one of the system's work: only the owner
// and the system reach the program's, only the system its own, and a refusal leaves the socket with its port and
// what arrives for it. A program's second open_udp on its port replaces its first, as the system's does.
TEST_F(Stack, AProgramReachesOnlyItsOwnSockets) {
    configure();
    constexpr uint16_t PORT = 5000;
    const ProgramMark::Held owner = ProgramMark::make(), other = ProgramMark::make();
    using Operation = std::function<void(UdpSocket&, uint16_t)>;
    enum class After { KEPT, REPLACED, CLOSED };
    std::shared_ptr<UdpSocket> replacement;
    const std::tuple<const char*, Operation, After> operations[] = {
        {"open_udp", [&](UdpSocket&, uint16_t port) { replacement = network.open_udp(port); }, After::REPLACED},
        {"close_udp", [&](UdpSocket&, uint16_t port) { network.close_udp(port); }, After::CLOSED},
        {"send_udp", [&](UdpSocket&, uint16_t port) { network.send_udp(port, SERVER, 53, {}); }, After::KEPT},
        {"send_to", [&](UdpSocket& socket, uint16_t) { socket.send_to(SERVER, 53, {}); }, After::KEPT},
        {"waiting?", [&](UdpSocket& socket, uint16_t) { socket.waiting(); }, After::KEPT},
        {"take", [&](UdpSocket& socket, uint16_t) { socket.take(); }, After::KEPT},
        {"close", [&](UdpSocket& socket, uint16_t) { socket.close(); }, After::CLOSED}};
    struct Case {
        const char* holder;
        Asker opener;
        uint16_t port;
        const char* asker;
        Asker asking;
        std::string refusal;
    };
    const Case cases[] = {
        {"a program's", Asker(owner), PORT, "its own", Asker(owner), ""},
        {"a program's", Asker(owner), PORT, "the system", Asker(), ""},
        {"a program's", Asker(owner), PORT, "another program", Asker(other), "IOError: port 5000 is another program's"},
        {"the system's", Asker(), 68, "a program", Asker(other), "IOError: port 68 is in the system's use"},
        {"the system's", Asker(), 68, "the system", Asker(), ""}};
    for (const auto& [holder, opener, port, asker, asking, refusal] : cases)
        for (const auto& [name, operation, after] : operations) {
            SCOPED_TRACE(fmt::format("{} by {} on {} socket", name, asker, holder));
            const auto socket = network.for_asker(opener, [&] { return network.open_udp(port); });
            receive(frame(SERVER, UdpPacket{53, port, 0, 0, Bytes::of("old")}));
            const auto failure = attempt([&] { network.for_asker(asking, [&] { operation(*socket, port); }); });
            EXPECT_EQ(failure ? failure->describe() : "", refusal);
            const After expected = refusal.empty() ? after : After::KEPT;
            receive(frame(SERVER, UdpPacket{53, port, 0, 0, Bytes::of("new")}));
            const auto registered = network.udp_socket(port);
            EXPECT_EQ(registered == socket, expected == After::KEPT);
            EXPECT_EQ(registered == nullptr, expected == After::CLOSED);
            EXPECT_EQ(registered && registered == replacement, expected == After::REPLACED);
            std::vector<std::string> heard;
            while (const auto datagram = socket->take())
                heard.emplace_back(datagram->payload.begin(), datagram->payload.end());
            const bool took_old = refusal.empty() && std::string_view(name) == "take";
            using Heard = std::vector<std::string>;
            const Heard left = expected == After::CLOSED     ? Heard{}
                               : expected == After::REPLACED ? Heard{"old"}
                               : took_old                    ? Heard{"new"}
                                                             : Heard{"old", "new"};
            EXPECT_EQ(heard, left);
            network.close_udp(port);
            replacement.reset();
        }
}

// A program's socket is its own no longer once the program has ended, though something still holds it: another
// program takes the port over, and what arrives goes there.
TEST_F(Stack, GivesBackTheSocketOfAProgramThatEnded) {
    configure();
    ProgramMark::Held ended = ProgramMark::make();
    const ProgramMark::Held next = ProgramMark::make();
    const auto kept = network.for_asker(Asker(ended), [&] { return network.open_udp(5000); });
    ended.reset();
    EXPECT_FALSE(network.udp_socket(5000));
    const auto socket = network.for_asker(Asker(next), [&] { return network.open_udp(5000); });
    receive(frame(SERVER, UdpPacket{53, 5000, 0, 0, Bytes::of("x")}));
    EXPECT_TRUE(socket->waiting());
    EXPECT_FALSE(kept->waiting());
}

// A socket sends nothing once it is closed, whichever way, nor once its program has ended, though its port is anybody's
// again: its send_to raises as a connection's write does, and another program's socket on the port sends its own.
TEST_F(Stack, AClosedSocketSendsNothing) {
    configure();
    ProgramMark::Held owner;
    const ProgramMark::Held next = ProgramMark::make();
    const std::pair<const char*, std::function<void(UdpSocket&)>> closings[] = {
        {"its close", [](UdpSocket& socket) { socket.close(); }},
        {"close_udp", [&](UdpSocket&) { network.close_udp(5000); }},
        {"its program's end", [&](UdpSocket&) { owner.reset(); }}};
    for (const auto& [way, closing] : closings) {
        SCOPED_TRACE(way);
        owner = ProgramMark::make();
        const Asker asker(owner);
        const auto socket = network.for_asker(asker, [&] { return network.open_udp(5000); });
        network.for_asker(asker, [&] { closing(*socket); });
        const auto send_closed = [&] {
            const auto failure =
                attempt([&] { network.for_asker(asker, [&] { socket->send_to(SERVER, 53, Bytes::of("x")); }); });
            EXPECT_EQ(failure ? failure->class_name() : "", "IOError");
            network.poll();
            EXPECT_THAT(take(), IsEmpty());
        };
        send_closed();
        const auto taken = network.for_asker(Asker(next), [&] { return network.open_udp(5000); });
        send_closed();
        network.for_asker(Asker(next), [&] { taken->send_to(SERVER, 53, Bytes::of("y")); });
        network.poll();
        EXPECT_THAT(take(), SizeIs(1));
        network.close_udp(5000);
    }
}

// A card that fails every frame makes a connection's reset fail too, beyond what the turn can put down to the
// connection: the task says so and goes on.
TEST(NetworkTask, LogsWhatATurnFailedOnAndGoesOn) {
    struct Broken : NetworkCard {
        bool present() const override { return true; }
        void send(ByteView) override { throw RangeError("the card is gone"); }
    };
    FakeMachine machine;
    Network network(std::make_unique<Broken>());
    EXPECT_THROW(network.connect(SERVER, 80), RangeError);
    int turns = 0;
    EXPECT_THROW(network.run([&] {
        machine.advance(TcpConnection::RESEND_TICKS);
        if (++turns == 3)
            throw IndexError("enough");
    }),
                 IndexError);
    EXPECT_TRUE(machine.logged("net: a turn failed: RangeError: the card is gone"));
}

TEST_F(Stack, CapturesTheNewestFramesOnlyWhileWatched) {
    receive({1});
    EXPECT_EQ(network.capture().count(), 0);
    {
        PacketCapture::Watcher slow(network.capture());
        for (int i = 0; i < 299; ++i)
            receive({2});
        PacketCapture::Watcher late(network.capture());
        network.send_udp(1, IPv4::BROADCAST, 2, {});
        const auto frames = slow.take();
        ASSERT_THAT(frames, SizeIs(256));
        EXPECT_EQ(frames.front()->number, 45);
        EXPECT_EQ(frames.back()->way(), "out");
        EXPECT_THAT(late.take(), ElementsAre(frames.back()));
        EXPECT_THAT(slow.take(), IsEmpty());
    }
    EXPECT_THAT(network.capture().after(0), IsEmpty());
    EXPECT_EQ(CapturedFrame{.micros = 61'034'567}.time(), "61.034");
}

TEST_F(Stack, ClearsTheCaptureButGoesOnCounting) {
    PacketCapture& capture = network.capture();
    EXPECT_EQ(capture.watch(), 1);
    EXPECT_EQ(capture.watch(), 2);
    receive({1});
    receive({2});
    capture.clear();
    EXPECT_THAT(capture.after(0), IsEmpty());
    receive({3});
    ASSERT_THAT(capture.after(1), SizeIs(1));
    EXPECT_EQ(capture.after(1)[0]->number, 3);
    capture.unwatch();
    EXPECT_TRUE(capture.recording());
    EXPECT_THAT(capture.after(0), SizeIs(1));
    capture.unwatch();
    capture.unwatch();
    EXPECT_FALSE(capture.recording());
    EXPECT_THAT(capture.after(0), IsEmpty());
    EXPECT_EQ(capture.watch(), 1);
    EXPECT_EQ(capture.count(), 3);
}

// Their stream begins just before its numbers wrap.
struct Tcp : Stack {
    static constexpr uint32_t THEIRS = 0xFFFFFFFE;

    Tcp() {
        configure();
        hear_arp(GATEWAY);
        connection = network.connect(SERVER, 80);
        syn = take().at(0);
        ours = syn.tcp().sequence + 1;
    }

    // The numbers count from the first byte of each stream. Their SYN asks for segments of 1460 bytes, as ours does.
    void hear(uint8_t flags, int sequence, int confirmed, std::string_view data = "", uint16_t window = 0xFFFF) {
        static constexpr uint8_t SEGMENT_SIZE[] = {2, 4, 5, 180};
        receive(frame(SERVER, TcpSegment{.source_port = 80,
                                         .destination_port = connection->local_port(),
                                         .sequence = THEIRS + sequence,
                                         .confirmed = ours + confirmed,
                                         .flags = flags,
                                         .window = window,
                                         .options = flags & SYN ? ByteView(SEGMENT_SIZE) : ByteView(),
                                         .payload = Bytes::of(data)}));
    }

    void accept(uint16_t window = 0xFFFF) {
        hear(SYN | ACK, -1, 0, "", window);
        take();
    }

    // "flags sequence+length ack"
    std::vector<std::string> segments() {
        std::vector<std::string> lines;
        for (const Sent& sent : take()) {
            const TcpSegment tcp = sent.tcp();
            EXPECT_EQ(sent.ip().checksum_of(sent.ip().payload), 0);
            lines.push_back(fmt::format("{:02x} {}+{} {}", tcp.flags, tcp.sequence - ours, tcp.payload.size(),
                                        tcp.confirmed - THEIRS));
        }
        return lines;
    }

    std::shared_ptr<TcpConnection> connection;
    Sent syn;
    uint32_t ours;
};

TEST_F(Tcp, SendsWhatWasWrittenBehindTheHandshakeAndCloses) {
    EXPECT_THAT(syn.tcp().options, ElementsAre(2, 4, 5, 180));
    connection->write(std::string(3000, 'x'));
    connection->close();
    EXPECT_THROW(connection->write("late"), Error);
    hear(SYN | ACK, -1, 1);
    EXPECT_THAT(segments(), IsEmpty());
    hear(SYN | ACK, -1, 0);
    EXPECT_THAT(segments(), ElementsAre("10 0+0 0", "18 0+1460 0", "18 1460+1460 0", "18 2920+80 0", "11 3000+0 0"));
    hear(FIN | ACK, 0, 3000);
    EXPECT_FALSE(connection->gone());
    hear(ACK, 1, 3001);
    EXPECT_TRUE(connection->gone());
    EXPECT_FALSE(connection->failed());
}

TEST_F(Tcp, SendsNoMoreThanThePeersSegmentSize) {
    const std::pair<ByteVector, size_t> cases[] = {{{2, 4, 0, 100}, 100},
                                                   {{1, 1, 2, 4, 2, 0x18, 0, 0}, 536},
                                                   {{3, 3, 7, 1, 2, 4, 0, 200}, 200},
                                                   {{2, 4, 0, 0}, 64},
                                                   {{2, 4, 0, 65}, 65},
                                                   {{2, 4, 0x40, 0}, 1460},
                                                   {{0, 0, 0, 0, 2, 4, 0, 100}, 536},
                                                   {{8, 9, 2, 4, 0, 100, 0, 0}, 536},
                                                   {{}, 536}};
    for (const auto& [options, most] : cases) {
        connection = network.connect(SERVER, 80);
        ours = take().at(0).tcp().sequence + 1;
        receive(frame(SERVER, TcpSegment{.source_port = 80,
                                         .destination_port = connection->local_port(),
                                         .sequence = THEIRS - 1,
                                         .confirmed = ours,
                                         .flags = SYN | ACK,
                                         .window = 0xFFFF,
                                         .options = options}));
        take();
        connection->write(std::string(1500, 'x'));
        const auto sent = take();
        EXPECT_EQ(sent.at(0).tcp().payload.size(), std::min<size_t>(most, 1500)) << most;
        size_t total = 0, longest = 0;
        for (const Sent& segment : sent) {
            total += segment.tcp().payload.size();
            longest = std::max(longest, segment.tcp().payload.size());
        }
        EXPECT_EQ(total, 1500u) << most;
        EXPECT_EQ(longest, std::min<size_t>(most, 1500)) << most;
    }
}

// The peer sends all that the window says back to back, in segments as long as both ends asked for, and it all arrives
// before the next poll: a card that keeps only so many frames loses none of them.
TEST_F(Tcp, SaysNoMoreWindowThanTheCardKeepsFramesFor) {
    const std::tuple<std::optional<size_t>, uint8_t, uint8_t, size_t> cases[] = {
        // frames kept, the peer's segment size in two bytes, the window said
        {std::nullopt, 0x05, 0xB4, 0xFFFF},
        {31, 0x05, 0xB4, 31 * 1460},
        {31, 0x05, 0x78, 31 * 1400},
        {8, 0x02, 0x18, 8 * 536},
        {64, 0x05, 0xB4, 0xFFFF}};
    for (const auto& [kept, high, low, window] : cases) {
        card_keeps = kept;
        frames_lost = 0;
        take();
        connection = network.connect(SERVER, 80);
        ours = take().at(0).tcp().sequence + 1;
        const ByteVector option{2, 4, high, low};
        TcpSegment segment{.source_port = 80,
                           .destination_port = connection->local_port(),
                           .sequence = THEIRS - 1,
                           .confirmed = ours,
                           .flags = SYN | ACK,
                           .window = 0xFFFF,
                           .options = option};
        receive(frame(SERVER, segment));
        const size_t said = take().at(0).tcp().window, segment_bytes = high << 8 | low;
        EXPECT_EQ(said, window);
        const std::string stream(said, 'x');
        std::vector<ByteVector> frames;
        segment.flags = ACK;
        segment.options = {};
        for (size_t at = 0; at < said; at += segment_bytes) {
            segment.sequence = THEIRS + at;
            segment.payload = NetBytes::clip(Bytes::of(stream), at, segment_bytes);
            frames.push_back(frame(SERVER, segment));
        }
        receive_together(std::move(frames));
        EXPECT_EQ(frames_lost, 0) << segment_bytes;
        EXPECT_EQ(connection->received().size(), said) << segment_bytes;
    }
}

// Their first numbers follow neither from the clock alone nor from one another, and go on with the clock.
TEST_F(Tcp, StartsEachConnectionAtANumberThatTellsNothingOfTheOthers) {
    std::set<uint32_t> firsts{ours - 1};
    for (int i = 0; i < 8; ++i) {
        network.connect(SERVER + i % 2, 80 + i);
        firsts.insert(take().at(0).tcp().sequence);
    }
    EXPECT_EQ(firsts.size(), 9u);
    EXPECT_FALSE(firsts.contains(0));

    // Made again on the same ports and addresses, a connection starts further on by the clock.
    const uint16_t port = connection->local_port();
    EXPECT_EQ(network.first_sequence(port, SERVER, 80), ours - 1);
    advance(100);
    EXPECT_EQ(network.first_sequence(port, SERVER, 80) - (ours - 1), 250'000u);
}

TEST_F(Tcp, KeepsToThePeersWindowAndItsOwnLimit) {
    accept(0);
    connection->write(std::string(70000, 'x'));
    EXPECT_THAT(segments(), IsEmpty());
    hear(ACK, 0, 0, "", 1000);
    EXPECT_THAT(segments(), ElementsAre("18 0+1000 0"));
    hear(ACK, 0, 1001, "", 1000);
    EXPECT_THAT(segments(), IsEmpty());
    for (int confirmed = 1000; confirmed < 65000; confirmed += 5840) {
        hear(ACK, 0, confirmed);
        ASSERT_THAT(segments(), SizeIs(4));
    }
}

// A shut window from an acknowledgement of what was never sent, or of what was confirmed before, is a stranger's or
// an old one, and holds nothing back.
TEST_F(Tcp, TakesTheWindowOnlyOfAnAcknowledgementOfWhatIsInFlight) {
    accept();
    connection->write("abc");
    take();
    for (const int confirmed : {4, 70000, -1, -70000}) {
        hear(ACK, 0, confirmed, "", 0);
        connection->write("d");
        EXPECT_THAT(segments(), SizeIs(1)) << confirmed;
    }
    hear(ACK, 0, 3, "", 0);
    connection->write("e");
    EXPECT_THAT(segments(), IsEmpty());

    // Gone back behind the shut window, it still hears the window from the acknowledgement of what went out before.
    run(TcpConnection::RESEND_TICKS);
    EXPECT_THAT(segments(), IsEmpty());
    hear(ACK, 0, 7, "", 1);
    EXPECT_THAT(segments(), ElementsAre("18 3+1 0"));
}

TEST_F(Tcp, GoesBackToTheFirstUnconfirmedByteThenTimesOut) {
    accept();
    connection->write(std::string(2000, 'x'));
    connection->close();
    hear(ACK, 0, 1460);
    take();
    run(99);
    EXPECT_THAT(segments(), IsEmpty());
    run(1);
    EXPECT_THAT(segments(), ElementsAre("18 1460+540 0", "11 2000+0 0"));
    run(499);
    EXPECT_FALSE(connection->failed());
    take();
    run(1);
    EXPECT_EQ(connection->error(), "the connection timed out");
    EXPECT_THAT(segments(), ElementsAre("14 2001+0 0"));
}

// The peer shut its window at once and answered in full, so the request never left; let go, the connection times out
// before its linger is over, and tells the peer.
TEST_F(Tcp, ResetsThePeerWhenItTimesOutBehindAShutWindow) {
    connection->write("GET");
    run(TcpConnection::RESEND_TICKS / 2);
    accept(0);
    hear(FIN | ACK, 0, 0, "answer", 0);
    connection->let_go();
    take();
    run(TcpConnection::RESEND_TICKS * TcpConnection::TRIES - TcpConnection::RESEND_TICKS / 2);
    EXPECT_EQ(connection->error(), "the connection timed out");
    EXPECT_THAT(segments(), ElementsAre("14 0+0 7"));
}

TEST_F(Tcp, GivesUpOnASilentWireAfterSixSyns) {
    run(600);
    EXPECT_THAT(take(), SizeIs(5));
    EXPECT_EQ(connection->error(), "no answer");
}

TEST_F(Tcp, TakesOnlyWhatContinuesTheStream) {
    accept();
    hear(ACK, 3, 0, "def");
    hear(ACK, 0, 0, "abc");
    hear(ACK, 0, 0, "abc");
    hear(FIN | ACK, 6, 0);
    hear(ACK, 3, 0);
    hear(FIN | ACK, 3, 0, "def");
    hear(ACK, 7, 0, "more");
    EXPECT_THAT(segments(), ElementsAre("10 0+0 0", "10 0+0 3", "10 0+0 3", "10 0+0 3", "10 0+0 7", "10 0+0 7"));
    EXPECT_EQ(connection->received(), "abcdef");
    EXPECT_TRUE(connection->remote_finished());
}

TEST_F(Tcp, IsRefusedOnlyByAResetThatConfirmsItsSyn) {
    hear(RST, 0, 0);
    hear(RST | ACK, 0, 5);
    EXPECT_FALSE(connection->failed());
    hear(RST | ACK, 0, 0);
    EXPECT_EQ(connection->error(), "connection refused");
}

// A reset elsewhere in the window is challenged with an acknowledgement of where the stream stands (RFC 5961), one
// outside it is dropped, and only one at the next number ends the connection.
TEST_F(Tcp, IsResetOnlyAtTheNextNumberAndChallengesAResetElsewhereInTheWindow) {
    accept();
    hear(ACK, 0, 0, "abc");
    take();
    const std::pair<int, std::vector<std::string>> cases[] = {
        {2, {}}, {65538, {}}, {4, {"10 0+0 3"}}, {65537, {"10 0+0 3"}}};
    for (const auto& [sequence, sent] : cases) {
        hear(RST, sequence, 0);
        EXPECT_THAT(segments(), testing::ElementsAreArray(sent)) << sequence;
        EXPECT_FALSE(connection->failed()) << sequence;
    }
    hear(RST | ACK, 3, 0);
    EXPECT_EQ(connection->error(), "connection reset");
    connection->abort();
    EXPECT_THAT(segments(), IsEmpty());
}

// The allocations of a turn that takes in data fail one at a time: the frame is lost, or the connection that wanted
// the memory fails, and the network goes on.
TEST_F(Tcp, RunningOutOfMemoryFailsNoMoreThanTheConnectionThatWantedIt) {
    int failed_connections = 0;
    for (int64_t failing = 0;; ++failing) {
        connection = network.connect(SERVER, 80);
        ours = take().at(0).tcp().sequence + 1;
        accept();
        incoming.push_back(frame(SERVER, TcpSegment{.source_port = 80,
                                                    .destination_port = connection->local_port(),
                                                    .sequence = THEIRS,
                                                    .confirmed = ours,
                                                    .flags = ACK,
                                                    .window = 0xFFFF,
                                                    .payload = Bytes::of("abc")}));
        FailingNew::failed = false;
        allocations_before_failure = failing;
        EXPECT_NO_THROW(network.poll()) << failing;
        allocations_before_failure = -1;
        take();
        if (!FailingNew::failed) {
            EXPECT_EQ(connection->received(), "abc");
            break;
        }
        if (connection->failed()) {
            EXPECT_EQ(connection->error(), "NoMemoryError: failed to allocate memory");
            ++failed_connections;
        }
    }
    EXPECT_GT(failed_connections, 0);
    receive(frame(GATEWAY, IcmpMessage{.type = IcmpMessage::ECHO_REQUEST}));
    EXPECT_EQ(take().at(0).icmp().type, IcmpMessage::ECHO_REPLY);
}

// Our direction closed and confirmed, theirs has a while from our FIN to close, however often it is heard from.
TEST_F(Tcp, ResetsAPeerThatKeepsItsDirectionOpen) {
    accept();
    connection->close();
    hear(ACK, 0, 1);
    for (int i = 0; i < 10; ++i) {
        run(TcpConnection::LINGER_TICKS / 10 - (i == 9 ? 1 : 0));
        hear(ACK, i, 1, "x");
    }
    EXPECT_FALSE(connection->failed());
    take();
    run(1);
    EXPECT_EQ(connection->error(), "the peer did not close");
    EXPECT_THAT(segments(), ElementsAre("14 1+0 10"));
}

// Let go with its request still unsent, it keeps nothing of what arrives, confirms it all, and resets the peer when
// the linger is over, however often the peer takes a byte meanwhile.
TEST_F(Tcp, KeepsNothingOnceLetGoAndResetsAPeerThatHoldsOn) {
    accept(1);
    connection->write("GET");
    hear(ACK, 0, 0, "answer", 1);
    connection->let_go();
    EXPECT_EQ(connection->received(), "");
    take();
    for (int i = 0; i < 3; ++i) {
        run(TcpConnection::LINGER_TICKS / 3 - (i == 2 ? 1 : 0));
        hear(ACK, 6 + i, i + 1, "x", 1);
    }
    EXPECT_EQ(connection->receive_next(), THEIRS + 9);
    EXPECT_EQ(connection->received(), "");
    EXPECT_FALSE(connection->failed());
    take();
    run(1);
    EXPECT_EQ(connection->error(), "the peer did not close");
    EXPECT_THAT(segments(), ElementsAre("14 4+0 9"));
}

// Its owner dropped it, or was a program that was killed: with nobody to read it, it is let go as a fetch's is once
// the answer is in, so that the peer can hold neither the memory nor the port for long.
TEST_F(Tcp, LetsGoOfAConnectionThatOnlyTheNetworkHas) {
    accept();
    connection->write("GET");
    hear(ACK, 0, 3, "answer");
    const TcpSegment more{.source_port = 80,
                          .destination_port = connection->local_port(),
                          .sequence = THEIRS + 6,
                          .confirmed = ours + 4,
                          .flags = ACK,
                          .window = 0xFFFF,
                          .payload = Bytes::of("more")};
    connection.reset();
    take();
    network.poll();
    ASSERT_THAT(network.connections(), SizeIs(1));
    EXPECT_EQ(network.connections()[0]->received(), "");
    EXPECT_THAT(segments(), ElementsAre("11 3+0 6"));
    receive(frame(SERVER, more));
    EXPECT_EQ(network.connections()[0]->received(), "");
    run(TcpConnection::LINGER_TICKS);
    EXPECT_THAT(network.connections(), IsEmpty());
    EXPECT_EQ(take().back().tcp().flags, RST | ACK);
}

TEST_F(Tcp, CutsOffAPeerThatNeverStops) {
    accept();
    const std::string block(60000, 'x');
    for (int i = 0; i < 100 && !connection->failed(); ++i)
        hear(ACK, i * block.size(), 0, block);
    EXPECT_EQ(connection->error(), "too much data");
    EXPECT_LE(connection->received().size(), TcpConnection::MOST_RECEIVED);
    EXPECT_EQ(take().back().tcp().flags, RST | ACK);
}

} // namespace
