#include <set>

#include <gmock/gmock.h>

#include "lib/base/text.h"
#include "lib/net/dhcp_client.h"
#include "lib/net/http_request.h"
#include "lib/net/ping.h"
#include "lib/net/tcp_connection.h"
#include "lib/net/time_query.h"
#include "lib/net/udp_socket.h"
#include "lib/net/wire/dns_message.h"
#include "lib/net/wire/ntp_message.h"
#include "tests/support/lan/fake_lan.h"
#include "tests/support/machine/fake_machine.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::Pair;
using testing::SizeIs;
using Code = DhcpMessage::Code;
using Kind = DhcpMessage::Kind;

constexpr IpAddress OURS = FakeLan::OURS, GATEWAY = FakeLan::GATEWAY, SERVER = FakeLan::SERVER;

struct Dhcp : testing::Test, FakeMachine, FakeLan {
    Dhcp() {
        ticks = 77;
        client = network.start<DhcpClient>();
        network.poll();
        discover = take().at(0);
    }

    DhcpMessage answer(Kind kind, IpAddress address = OURS) {
        return {.operation = DhcpMessage::REPLY,
                .transaction = DhcpMessage::parse(discover.udp().payload)->transaction,
                .your_address = address,
                .options = {{Code::KIND, {static_cast<uint8_t>(kind)}}}};
    }

    void hear(const DhcpMessage& message, IpAddress source = GATEWAY) {
        receive(frame(source, UdpPacket{67, 68, 0, 0, message.encode()}, IPv4::BROADCAST));
    }

    std::shared_ptr<DhcpClient> client;
    Sent discover;
};

TEST_F(Dhcp, AsksForTheFirstOfferAndTakesItsServersConfirmation) {
    ASSERT_THAT(discover.udp().payload, SizeIs(300));
    EXPECT_THAT(discover.udp().payload.subspan(236, 14),
                ElementsAre(0x63, 0x82, 0x53, 0x63, 53, 1, 1, 55, 3, 1, 3, 6, 255, 0));
    hear(answer(Kind::CONFIRM));
    hear(answer(Kind::OFFER, IPv4::NONE));
    EXPECT_THAT(take(), IsEmpty());

    hear(answer(Kind::OFFER));
    hear(answer(Kind::OFFER, OURS + 1), SERVER);
    const auto requests = take();
    ASSERT_THAT(requests, SizeIs(1));
    EXPECT_THAT(requests[0].udp().payload.subspan(240, 21),
                ElementsAre(53, 1, 3, 50, 4, 10, 0, 2, 15, 54, 4, 10, 0, 2, 2, 55, 3, 1, 3, 6, 255));

    DhcpMessage confirmation = answer(Kind::CONFIRM);
    confirmation.options.push_back({Code::GATEWAY, {10, 0, 2, 1, 10, 0, 2, 9}});
    DhcpMessage stranger = confirmation, stale = confirmation;
    stranger.add(Code::SERVER, SERVER);
    ++stale.transaction;
    hear(stranger);
    hear(stale);
    hear(confirmation, SERVER);
    hear(answer(Kind::CONFIRM, IPv4::NONE));
    EXPECT_FALSE(client->done());
    hear(confirmation);
    EXPECT_TRUE(logged("net: address 10.0.2.15, gateway 10.0.2.1, DNS 10.0.2.1"));
    EXPECT_EQ(network.netmask(), 0xFFFFFF00);
    EXPECT_FALSE(network.udp_socket(68));
}

TEST_F(Dhcp, GivesEachPhaseFourTries) {
    run(599);
    EXPECT_THAT(take(), SizeIs(3));
    hear(answer(Kind::OFFER));
    hear(answer(Kind::REFUSE));
    EXPECT_EQ(run_until_done(*client), 600);
    EXPECT_THAT(take(), SizeIs(4));
    EXPECT_TRUE(logged("net: no DHCP server answered"));
    EXPECT_FALSE(network.up());
}

// As many strangers' datagrams as the socket keeps, just ahead of the offer: none of them is a reply to the client's
// transaction that offers an address, and the offer is taken.
TEST_F(Dhcp, KeepsOnlyWhatCouldBeItsAnswer) {
    DhcpMessage stale = answer(Kind::OFFER), request = answer(Kind::OFFER), empty = answer(Kind::OFFER, IPv4::NONE);
    ++stale.transaction;
    request.operation = DhcpMessage::REQUEST;
    const ByteVector crowd[] = {stale.encode(), request.encode(), empty.encode(), ByteVector(5)};
    for (size_t i = 0; i < UdpSocket::KEPT_DATAGRAMS; ++i)
        incoming.push_back(frame(SERVER, UdpPacket{67, 68, 0, 0, crowd[i % 4]}, IPv4::BROADCAST));
    hear(answer(Kind::OFFER));
    EXPECT_THAT(take(), SizeIs(1));
}

// The client's port lies below the drawn ones, and is the system's all the same: a program can neither take it over
// nor close it, and the offer still reaches the client.
TEST_F(Dhcp, KeepsItsPortFromPrograms) {
    const auto as_program = [&](auto action) {
        const auto refusal = attempt([&] { network.for_asker(Asker(ProgramMark::make()), action); });
        return refusal ? refusal->describe() : "done";
    };
    EXPECT_EQ(as_program([&] { return network.open_udp(68); }), "IOError: port 68 is in the system's use");
    EXPECT_EQ(as_program([&] { return network.close_udp(68); }), "IOError: port 68 is in the system's use");
    hear(answer(Kind::OFFER));
    EXPECT_THAT(take(), SizeIs(1));
    EXPECT_EQ(as_program([&] { return network.open_udp(67); }), "done");
}

struct Operations : testing::Test, FakeMachine, FakeLan {
    Operations() { configure(); }

    template <typename Operation, typename... Arguments>
    std::shared_ptr<Operation> finished(Arguments... arguments) {
        const auto operation = network.start<Operation>(arguments...);
        run_until_done(*operation);
        return operation;
    }

    // One poll to ask, and one more for ARP to let the question out.
    Sent question() {
        network.poll();
        network.poll();
        return take().at(0);
    }

    void serve(std::string page) {
        web_server = [page](const std::string&) { return page; };
    }
};

TEST_F(Operations, OneThatRaisesFailsAlone) {
    struct Broken : NetOperation {
        using NetOperation::NetOperation;
        void advance() override { throw RangeError("broken"); }
        void release() override {}
    };
    answers_pings = true;
    const auto broken = network.start<Broken>();
    EXPECT_EQ(finished<Ping>("10.0.2.2", 1)->answers(), 1);
    EXPECT_EQ(broken->error(), "RangeError: broken");
}

TEST_F(Operations, DnsTakesOnlyItsServersAnswerToItsQuestionAndRemembersIt) {
    const auto lookup = network.start<DnsLookup>("one.two.");
    const Sent asked = question();
    const ByteView query = asked.udp().payload;
    EXPECT_THAT(query.subspan(2), testing::ElementsAreArray<uint8_t>({1,   0,   0, 1,   0,   0,   0, 0, 0, 0, 3, 'o',
                                                                      'n', 'e', 3, 't', 'w', 'o', 0, 0, 1, 0, 1}));
    const uint16_t port = asked.udp().source_port;
    ByteVector forged = dns_answer(query, {1});
    receive(frame(GATEWAY, UdpPacket{53, port, 0, 0, forged}));
    receive(frame(DNS, UdpPacket{54, port, 0, 0, forged}));
    receive(frame(DNS, UdpPacket{53, uint16_t(port + 1), 0, 0, forged}));
    reply(asked, query);
    for (const auto& [at, change] : std::initializer_list<std::pair<size_t, int>>{{1, 1}, {13, 1}, {22, 1}, {5, 1}}) {
        forged[at] += change; // the identifier, a letter of the name, its kind, the count of questions
        reply(asked, forged);
        forged[at] -= change;
    }
    EXPECT_FALSE(lookup->done());

    ByteVector answer = dns_answer(query, {1, SERVER});
    answer[query.size() + 3] = 16; // the first record becomes a text
    answer[13] = 'O';              // a name is the same in capitals
    reply(asked, answer);
    EXPECT_THAT(lookup->messages(), ElementsAre("one.two. has the address 93.184.216.34"));
    EXPECT_EQ(DnsLookup(network, "one.two.").address(), SERVER);
    EXPECT_FALSE(network.udp_socket(port));
}

// Of the records, only those of class IN that name what was asked count: the name itself, in any case of its letters,
// or the one that the aliases lead to, in whatever order they come, a name that is its own alias too.
TEST_F(Operations, DnsTakesOnlyTheRecordsOfTheNameAskedAndOfItsAliasesInAnyOrder) {
    constexpr uint16_t A = DnsMessage::ADDRESS_RECORD, ALIAS = DnsMessage::ALIAS_RECORD, IN = DnsMessage::INTERNET,
                       CHAOS = 3;
    struct Record {
        std::string name;
        uint16_t kind = A, network_class = IN;
        std::string alias;
        IpAddress address = SERVER;
    };
    const auto labels = [](std::string_view name) {
        ByteVector bytes;
        for (const std::string& label : Text::split(name, ".")) {
            bytes.push_back(label.size());
            NetBytes::push(bytes, Bytes::of(label));
        }
        bytes.push_back(0);
        return bytes;
    };
    const std::string none = "a.test has no IPv4 address", server = "93.184.216.34";
    const std::pair<std::vector<Record>, std::string> cases[] = {
        {{{"a.test"}}, server},
        {{{"A.Test"}}, server},
        {{{"b.test", A, IN, "", GATEWAY}, {"a.test"}}, server},
        {{{"a.test", A, CHAOS, "", GATEWAY}, {"a.test"}}, server},
        {{{"a.test", A, CHAOS}}, none},
        {{{"a.test", ALIAS, IN, "b.test"}, {"c.test"}}, none},
        {{{"a.test", ALIAS, IN, "b.test"}, {"b.test", ALIAS, IN, "c.test"}, {"a.test", A, IN, "", GATEWAY}, {"c.test"}},
         server},
        {{{"b.test"}, {"a.test", ALIAS, IN, "b.test"}}, server},
        {{{"c.test"}, {"b.test", ALIAS, IN, "c.test"}, {"a.test", ALIAS, IN, "b.test"}}, server},
        {{{"b.test", ALIAS, IN, "a.test"}, {"a.test", ALIAS, IN, "b.test"}}, none},
        {{{"a.test", ALIAS, IN, "a.test"}, {"a.test"}}, server},
        {{{"a.test", ALIAS, CHAOS, "b.test"}, {"b.test"}}, none}};
    int number = 0;
    for (const auto& [records, result] : cases) {
        ++number;
        const auto lookup = network.start<DnsLookup>("a.test");
        const Sent asked = question();
        ByteVector answer(asked.udp().payload.begin(), asked.udp().payload.end());
        Bytes::write_be<uint16_t>(answer, 2, 0x8180);
        Bytes::write_be<uint16_t>(answer, 6, records.size());
        for (const Record& record : records) {
            ByteVector data;
            if (record.kind == ALIAS)
                data = labels(record.alias);
            else
                NetBytes::push(data, record.address);
            NetBytes::push(answer, labels(record.name));
            NetBytes::push(answer, record.kind);
            NetBytes::push(answer, record.network_class);
            NetBytes::push(answer, uint32_t{60});
            NetBytes::push(answer, static_cast<uint16_t>(data.size()));
            NetBytes::push(answer, data);
        }
        reply(asked, answer);
        EXPECT_EQ(lookup->failed() ? lookup->error() : IPv4::text(*lookup->address()), result) << "case " << number;
        network.names().clear();
    }
}

// Lookups begun at the same moment share neither the identifier nor the port, and neither follows from the other.
TEST_F(Operations, DnsDrawsEachLookupsIdentifierAndPortAtRandom) {
    std::set<uint16_t> identifiers, ports;
    for (int i = 0; i < 8; ++i) {
        network.start<DnsLookup>(fmt::format("host{}", i));
        network.poll();
    }
    network.poll();
    for (const Sent& sent : take()) {
        if (sent.ethernet().type != EthernetFrame::TYPE_IPV4)
            continue;
        identifiers.insert(NetBytes::u16(sent.udp().payload, 0));
        ports.insert(sent.udp().source_port);
    }
    EXPECT_GT(identifiers.size(), 6u);
    EXPECT_GT(ports.size(), 6u);
    EXPECT_GT(*ports.rbegin() - *ports.begin(), 16);
}

TEST_F(Operations, DnsSaysWhyItFailed) {
    const auto error_for = [&](std::vector<IpAddress> addresses, int code, size_t cut = 0) {
        const auto lookup = network.start<DnsLookup>("x");
        const Sent asked = question();
        ByteVector answer = dns_answer(asked.udp().payload, addresses, code);
        answer.resize(answer.size() - cut);
        reply(asked, answer);
        return lookup->error();
    };
    EXPECT_EQ(error_for({}, 3), "there is no x");
    EXPECT_EQ(error_for({}, 5), "the DNS server refused (error 5)");
    EXPECT_EQ(error_for({IPv4::NONE}, 0), "x has no IPv4 address");
    EXPECT_EQ(error_for({}, DnsMessage::TRUNCATED), "the answer about x was too long for UDP");

    const auto silent = network.start<DnsLookup>("x");
    EXPECT_EQ(run_until_done(*silent), 600);
    EXPECT_THAT(take(), SizeIs(3));
    EXPECT_EQ(silent->error(), "the DNS server did not answer about x");

    const std::string label(63, 'a');
    for (const std::string& name : {std::string("a..b"), label + "a", label + "." + label + "." + label + "." + label,
                                    std::string(), std::string("."), std::string("..."), std::string("a.."),
                                    std::string(".a"), std::string("a b"), std::string("a\0b", 3), std::string("a\tb")})
        EXPECT_EQ(DnsLookup(network, name).error(), "not a host name: " + name);
    network.configure({});
    EXPECT_EQ(finished<Ping>("x", 1)->error(), "the network has no address yet");
}

// Whether it was cut on the way or the server could not fit it, an answer's records that fit are as good as ever.
TEST_F(Operations, DnsWaitsPastAnAnswerCutShortAndTakesWhatATruncatedOneHolds) {
    const std::tuple<size_t, uint16_t, std::string> cases[] = {
        {1, 0, ""},
        {4, 0, ""},
        {16, 0, ""},
        {20, 0, ""},
        {16, DnsMessage::TRUNCATED, "x has the address 93.184.216.34"}};
    for (const auto& [cut, flags, said] : cases) {
        const auto lookup = network.start<DnsLookup>("x");
        const Sent asked = question();
        ByteVector answer = dns_answer(asked.udp().payload, {SERVER, GATEWAY});
        answer[2] |= flags >> 8;
        answer.resize(answer.size() - cut);
        reply(asked, answer);
        EXPECT_EQ(lookup->done(), !said.empty()) << cut;
        reply(asked, dns_answer(asked.udp().payload, {SERVER}));
        EXPECT_THAT(lookup->messages(), ElementsAre("x has the address 93.184.216.34")) << cut;
        network.names().clear();
    }
}

// A record whose name cannot be read to its end is as good as cut off, even when its address can be.
TEST_F(Operations, DnsWaitsPastAnAnswerWhoseRecordNameDoesNotEnd) {
    for (const std::string& name : {std::string("self"), std::string("label and back"), std::string("past the end")}) {
        const auto lookup = network.start<DnsLookup>("x");
        const Sent asked = question();
        const ByteView query = asked.udp().payload;
        ByteVector answer = dns_answer(query, {GATEWAY});
        const auto at = static_cast<uint8_t>(query.size()); // where the record's name starts
        if (name == "self")
            answer[at + 1] = at;
        else if (name == "label and back")
            answer.insert(answer.erase(answer.begin() + at, answer.begin() + at + 2), {1, 'x', 0xC0, at});
        else
            answer[at] = answer[at + 1] = 0xFF;
        reply(asked, answer);
        EXPECT_FALSE(lookup->done()) << name;
        reply(asked, dns_answer(query, {SERVER}));
        EXPECT_EQ(lookup->address(), SERVER) << name;
        network.names().clear();
    }
}

// A lookup that needs no question takes no port: a program that may open no more sockets still looks up an address,
// and a name found before, as a fetch of an address does.
TEST_F(Operations, DnsAsksNothingOfAPortForWhatNeedsNoQuestion) {
    const ProgramMark::Held program = ProgramMark::make();
    const auto as_program = [&](const auto& action) { return network.for_asker(Asker(program), action); };
    std::vector<std::shared_ptr<UdpSocket>> held;
    while (!attempt([&] { held.push_back(as_program([&] { return network.open_udp(network.next_port()); })); })) {
    }
    network.names()["far"] = SERVER;
    for (const auto& [host, address] : {std::pair("10.0.2.2", GATEWAY), std::pair("far", SERVER)}) {
        std::shared_ptr<DnsLookup> lookup;
        EXPECT_FALSE(attempt([&] { lookup = as_program([&] { return network.start<DnsLookup>(host); }); })) << host;
        EXPECT_EQ(lookup ? lookup->address() : std::nullopt, address) << host;
    }
    EXPECT_TRUE(attempt([&] { as_program([&] { return network.start<DnsLookup>("near"); }); }));
}

// Datagrams that cannot be the answer are not kept, however many of them come ahead of it in one turn: another
// identifier, or the right one on an answer cut short or whose record name points at itself.
TEST_F(Operations, DnsKeepsOnlyWhatCouldBeItsAnswer) {
    for (const std::string crowd : {"stale", "cut short", "self"}) {
        const auto lookup = network.start<DnsLookup>("x");
        const Sent asked = question();
        const ByteView query = asked.udp().payload;
        const uint16_t port = asked.udp().source_port;
        ByteVector wrong = dns_answer(query, {GATEWAY});
        if (crowd == "stale")
            ++wrong[1];
        else if (crowd == "cut short")
            wrong.resize(wrong.size() - 2);
        else
            wrong[query.size() + 1] = static_cast<uint8_t>(query.size());
        for (size_t i = 0; i < UdpSocket::KEPT_DATAGRAMS; ++i)
            incoming.push_back(crowd == "stale" && i % 2 == 0 ? frame(GATEWAY, UdpPacket{53, port, 0, 0, wrong})
                                                              : frame(DNS, UdpPacket{53, port, 0, 0, wrong}));
        reply(asked, dns_answer(query, {SERVER}));
        EXPECT_EQ(lookup->address(), SERVER) << crowd;
        network.names().clear();
    }
}

TEST_F(Operations, PingCountsEachAnswerOfTheHostOnce) {
    names = {{"far", SERVER}};
    const auto ping = network.start<Ping>("far", 3);
    run(3);
    const uint16_t identifier = take().back().icmp().identifier;
    run(100);
    for (const int sequence : {0, 0, 2})
        receive(frame(SERVER, IcmpMessage{.identifier = identifier, .sequence = uint16_t(sequence)}));
    receive(frame(SERVER, IcmpMessage{.identifier = uint16_t(identifier + 1), .sequence = 1}));
    receive(frame(GATEWAY, IcmpMessage{.identifier = identifier, .sequence = 1})); // not the host pinged
    EXPECT_EQ(run_until_done(*ping), 99 + 201);
    EXPECT_THAT(ping->messages(), ElementsAre("PING far (93.184.216.34)",
                                              "answer from 93.184.216.34: seq=0 time=1010 ms", "3 sent, 1 answered"));
    EXPECT_THAT(finished<Ping>("1.2.3.4", 0)->messages(), ElementsAre("PING 1.2.3.4 (1.2.3.4)", "0 sent, 0 answered"));
}

TEST_F(Operations, TwoPingsOfOneHostInOneTickCountOnlyTheirOwnAnswers) {
    const auto first = network.start<Ping>("10.0.2.2", 1), second = network.start<Ping>("10.0.2.2", 1);
    run(3);
    const auto requests = take();
    ASSERT_EQ(requests.size(), 2u);
    const IcmpMessage asked = requests[0].icmp();
    EXPECT_NE(asked.identifier, requests[1].icmp().identifier);
    // Watching one again, as a program may, keeps its identifier and takes none from the others.
    EXPECT_EQ(network.watch_echoes(first), first->identifier());
    receive(frame(GATEWAY, IcmpMessage{.identifier = asked.identifier, .sequence = asked.sequence}));
    run_until_done(*second);
    EXPECT_EQ(first->answers() + second->answers(), 1);
}

// Pings take echo identifiers in shares, as programs take ports: one program a quarter at once, programs together
// three quarters, and the system's own ping is never refused. Every identifier is another ping's, and a ping dropped
// gives its own back.
TEST_F(Operations, PingsTakeIdentifiersInSharesAndTheSystemsAlwaysFindsOne) {
    const ProgramMark::Held programs[] = {ProgramMark::make(), ProgramMark::make(), ProgramMark::make(),
                                          ProgramMark::make()};
    std::vector<std::shared_ptr<Ping>> held;
    std::set<uint16_t> identifiers;
    const auto watch_until_refused = [&](const ProgramMark::Held& program) {
        for (int watched = 0;; ++watched) {
            const auto ping =
                network.for_asker(Asker(program), [&] { return std::make_shared<Ping>(network, "1.2.3.4", 1); });
            uint16_t identifier = 0;
            if (const auto refused = attempt([&] { identifier = network.watch_echoes(ping); }))
                return std::pair(watched, refused->describe());
            identifiers.insert(identifier);
            held.push_back(ping);
        }
    };
    const std::string own = "IOError: this program watches all 16384 pings that one program may at once; a ping that "
                            "ends gives its identifier back";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(watch_until_refused(programs[i]), std::pair(Network::PINGS_OF_A_PROGRAM, own)) << i;
    EXPECT_EQ(watch_until_refused(programs[3]),
              std::pair(0, std::string("IOError: programs watch all 49152 pings that they may at once; a ping that "
                                       "ends gives its identifier back")));
    EXPECT_EQ(identifiers.size(), size_t{Network::PROGRAM_PINGS});

    answers_pings = true;
    const auto systems = network.start<Ping>("10.0.2.2", 1);
    run_until_done(*systems);
    EXPECT_EQ(systems->answers(), 1);
    EXPECT_FALSE(identifiers.contains(systems->identifier()));
    held.resize(2 * Network::PINGS_OF_A_PROGRAM);
    EXPECT_EQ(watch_until_refused(programs[3]).first, Network::PINGS_OF_A_PROGRAM);
}

TEST_F(Operations, ACancelledPingSumsUpIfItSentAnything) {
    answers_pings = true;
    const auto sending = network.start<Ping>("10.0.2.2", 4), resolving = network.start<Ping>("far", 4);
    network.poll();
    network.poll();
    sending->cancel();
    resolving->cancel();
    EXPECT_THAT(sending->messages(), ElementsAre("PING 10.0.2.2 (10.0.2.2)",
                                                 "answer from 10.0.2.2: seq=0 time=under 10 ms", "1 sent, 1 answered"));
    EXPECT_FALSE(sending->failed());
    EXPECT_EQ(resolving->error(), "stopped");
    take();
    run(700);
    EXPECT_THAT(take(), IsEmpty());
}

// A program's operation that only the network still has, dropped or left by a program that was killed, is stopped:
// nobody can read it, and a ping would go on for hours. The system's own may be left to run.
TEST_F(Operations, StopsAProgramsOperationThatNobodyHolds) {
    answers_pings = true;
    const auto program = ProgramMark::make();
    const auto program_pings = [&] {
        return network.for_asker(Asker(program), [&] { return network.start<Ping>("10.0.2.2", 1000); });
    };
    const std::weak_ptr<Ping> dropped = program_pings(), kept = network.start<Ping>("10.0.2.2", 1000);
    const auto held = program_pings();
    run(300);
    EXPECT_TRUE(dropped.expired());
    ASSERT_FALSE(kept.expired());
    EXPECT_EQ(kept.lock()->answers(), 3);
    EXPECT_EQ(held->answers(), 3);
}

TEST_F(Operations, TimeIsComparedWithTheHardwareClock) {
    const auto messages_for = [&](uint32_t seconds, Clock::Reading clock) {
        set_clock(clock);
        const auto query = network.start<TimeQuery>("10.0.2.2");
        reply(question(), NtpMessage{.version_and_mode = 0x24, .sent_seconds = seconds}.encode());
        return query->messages();
    };
    EXPECT_THAT(
        messages_for(3913056000, {{2024, 1, 1}, 0, 0, 5}),
        ElementsAre("10.0.2.2 (10.0.2.2) says it is 2024-01-01 00:00:00 UTC", "The hardware clock is 5 s ahead."));
    EXPECT_EQ(messages_for(3913056000, {{2023, 12, 31}, 23, 59, 58}).at(1), "The hardware clock is 2 s behind.");
    EXPECT_EQ(messages_for(4, {{2036, 2, 7}, 6, 28, 20}).at(1), "The hardware clock agrees to the second.");
}

TEST_F(Operations, TimeComesOnlyFromARealAnswerOfTheServer) {
    const auto query = network.start<TimeQuery>("10.0.2.2");
    const Sent asked = question();
    EXPECT_EQ(asked.udp().payload[0], 0x23);
    const ByteVector good = NtpMessage{.version_and_mode = 0x24, .sent_seconds = 3913056000}.encode();
    receive(frame(SERVER, UdpPacket{123, asked.udp().source_port, 0, 0, good}));
    receive(frame(GATEWAY, UdpPacket{124, asked.udp().source_port, 0, 0, good}));
    reply(asked, ByteView(good).first(47));
    reply(asked, NtpMessage{.sent_seconds = 3913056000}.encode());
    reply(asked, NtpMessage{.version_and_mode = 0x24}.encode());
    EXPECT_EQ(run_until_done(*query), 301);
    EXPECT_EQ(query->error(), "10.0.2.2 did not answer");
}

// Strangers' datagrams, and the server's own that cannot be the answer, are not kept ahead of the true answer. One
// forged from the server's address is believed: the question holds nothing that the answer must give back.
TEST_F(Operations, TimeKeepsOnlyWhatCouldBeItsAnswer) {
    const ByteVector good = NtpMessage{.version_and_mode = 0x24, .sent_seconds = 3913056000}.encode();
    const ByteVector client = NtpMessage{.version_and_mode = 0x23, .sent_seconds = 3913056000}.encode();
    const ByteVector forged = NtpMessage{.version_and_mode = 0x24, .sent_seconds = 3913056001}.encode();
    for (const bool forging : {false, true}) {
        const auto query = network.start<TimeQuery>("10.0.2.2");
        const uint16_t port = question().udp().source_port;
        for (size_t i = 0; i < UdpSocket::KEPT_DATAGRAMS; ++i) {
            const UdpPacket crowd[] = {{123, port, 0, 0, good},
                                       {124, port, 0, 0, good},
                                       {123, port, 0, 0, client},
                                       {123, port, 0, 0, ByteView(good).first(47)}};
            incoming.push_back(frame(i % 4 == 0 ? SERVER : GATEWAY, crowd[i % 4]));
        }
        if (forging)
            incoming.push_back(frame(GATEWAY, UdpPacket{123, port, 0, 0, forged}));
        receive(frame(GATEWAY, UdpPacket{123, port, 0, 0, good}));
        ASSERT_TRUE(query->done());
        EXPECT_FALSE(query->failed());
        EXPECT_EQ(query->seconds(), forging ? 1704067201 : 1704067200);
    }
}

TEST_F(Operations, HttpRefusesBadAddressesBeforeSendingAnything) {
    EXPECT_EQ(HttpRequest(network, "https://a").error(), "Velmar speaks HTTP but not HTTPS (it has no TLS)");
    for (const std::string url : {"http://", "http:///a", "http://:80"})
        EXPECT_EQ(HttpRequest(network, url).error(), "no host in " + url);
    for (const std::string url : {"HTTP://a", "http://a/b c", "http://a/\r\nX: y", "http://a:65536", "http://a:-1",
                                  "http://a:99999999999999999999"})
        EXPECT_EQ(HttpRequest(network, url).error(), "not a web address: " + url);
    run(2);
    EXPECT_EQ(network.frames_out(), 0);
}

TEST_F(Operations, HttpFollowsRedirectsAndReadsTheAnswer) {
    names = {{"a", SERVER}, {"b", GATEWAY}};
    std::vector<std::string> requests;
    web_server = [&](const std::string& request) {
        requests.push_back(request);
        return std::array{"HTTP/1.0 301 Moved\r\nLocation: http://b:8080\r\n\r\n",
                          "HTTP/1.0 307 Moved\r\nlocation: /c?d#e\r\n\r\n",
                          "HTTP/1.1  404 No\r\nX-A: 1\r\nx-a:  2:3 \r\n\r\nbody\r\n\r\n"}
            .at(requests.size() - 1);
    };
    const auto request = finished<HttpRequest>("http://a:/");
    EXPECT_EQ(requests.at(2), "GET /c?d#e HTTP/1.0\r\nHost: b\r\nUser-Agent: Velmar/0.3.3\r\nAccept: */*\r\n"
                              "Connection: close\r\n\r\n");
    EXPECT_EQ(request->url(), "http://b:8080/c?d#e");
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->status(), 404);
    EXPECT_THAT(request->headers(), ElementsAre(Pair("x-a", "2:3")));
    EXPECT_EQ(request->body(), "body\r\n\r\n");
}

TEST_F(Operations, HttpSaysWhyItFailed) {
    const std::string head = "HTTP/1.0 200 OK\r\n\r\n", longest = head + std::string((1 << 20) - head.size(), 'x');
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.0 302 Found\r\nLocation: /\r\n\r\n", "too many redirects"},
        {"HTTP/1.0 302 Found\r\nLocation: /a\tb\r\n\r\n", "not a web address: http://10.0.2.2/a\tb"},
        {"HTTP/1.0 302 Found\r\nLocation: /a\nb\r\n\r\n", "the answer was malformed"},
        {"HTTP/1.0 302 Found\r\n\r\n", ""},
        {"HTTP/1.0 200 OK\n\n", "the server sent no HTTP answer"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 1000\r\n\r\n0123456789", "the answer was cut short"},
        {"HTTP/1.0 302 Found\r\nLocation: /\r\nContent-Length: 11\r\n\r\n0123456789", "the answer was cut short"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n100\r\nabc", "the answer was cut short"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhelloXX", "the answer was malformed"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: notchunked-please\r\n\r\nhello", "the answer was malformed"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Length: 3\r\n\r\nhello", "the answer was malformed"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         "the answer was malformed"},
        {"HTTP/1.1 204 No Content\r\nContent-Length: 10\r\n\r\n", ""},
        {"SSH-2.0\r\n\r\n", "the server sent no HTTP answer"},
        {longest, ""},
        {longest + "x", "the answer is too long"}};
    for (const auto& [page, error] : cases) {
        serve(page);
        EXPECT_EQ(finished<HttpRequest>("http://10.0.2.2")->error(), error);
    }
    web_server = nullptr;
    EXPECT_EQ(finished<HttpRequest>("http://10.0.2.2")->error(), "10.0.2.2: no answer");
}

// A reset that comes in the same turn as the end of the answer, or in its last segment, leaves it whole; one that
// comes before the answer is whole is a failure.
TEST_F(Operations, HttpTakesAWholeAnswerThatAResetFollows) {
    using enum Ending;
    const std::string chunked = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n";
    const std::tuple<std::string, Ending, std::string> cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", RESET, "hello"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", RESET_WITH_DATA, "hello"},
        {chunked, RESET, "hello"},
        {chunked, RESET_WITH_DATA, "hello"},
        {"HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhell", RESET, "10.0.2.2: connection reset"},
        {"HTTP/1.0 200 OK\r\n\r\nhello", RESET_WITH_DATA, "10.0.2.2: connection reset"}};
    for (const auto& [page, how, result] : cases) {
        serve(page);
        ending = how;
        const auto request = finished<HttpRequest>("http://10.0.2.2");
        EXPECT_EQ(request->failed() ? request->error() : request->body(), result) << page;
    }
}

TEST_F(Operations, HttpResetsAServerThatNeverCloses) {
    serve("HTTP/1.0 200 OK\r\n\r\n");
    closes_connections = false;
    const auto request = network.start<HttpRequest>("http://10.0.2.2");
    EXPECT_EQ(run_until_done(*request), 2001);
    EXPECT_EQ(request->error(), "the server took too long");
    EXPECT_TRUE(take().back().tcp().has(TcpSegment::RST));
}

// A server that answers at once, then takes the request a byte every 5 s through a window of one byte while it pours
// megabytes behind the answer. The fetch has its answer at once; the connection keeps nothing of the rest and is reset
// within the linger, though our FIN never got out. Without an answer, the fetch's own time limit ends it.
TEST_F(Operations, HttpLetsGoOfAServerThatHoldsOn) {
    for (const bool answers : {true, false}) {
        const auto request = network.start<HttpRequest>("http://10.0.2.2:8000/h");
        network.poll();
        network.poll();
        const TcpSegment syn = take().at(0).tcp();
        uint32_t theirs = 7000, ours = syn.sequence + 1;
        const auto hear = [&](uint8_t flags, std::string_view data = "") {
            receive(frame(GATEWAY, TcpSegment{.source_port = 8000,
                                              .destination_port = syn.source_port,
                                              .sequence = theirs,
                                              .confirmed = ours,
                                              .flags = flags,
                                              .window = 1,
                                              .payload = Bytes::of(data)}));
            theirs += data.size();
        };
        hear(TcpSegment::SYN | TcpSegment::ACK);
        ++theirs;
        if (answers)
            hear(TcpSegment::ACK, "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello");
        EXPECT_EQ(request->done(), answers);
        const auto connection = network.connections().at(0);
        const std::string pour(TcpConnection::SEGMENT_BYTES, 'z');
        Ticks ticks = 0;
        for (; ticks < 3000 && !network.connections().empty(); ++ticks) {
            if (ticks % 500 == 499) {
                ++ours;
                hear(TcpSegment::ACK);
            }
            for (int i = 0; i < (answers ? 4 : 0); ++i)
                hear(TcpSegment::ACK, pour);
            run(1);
            ASSERT_EQ(connection->received().size(), 0u) << ticks;
        }
        EXPECT_TRUE(take().back().tcp().has(TcpSegment::RST));
        if (answers) {
            EXPECT_EQ(request->body(), "hello");
            EXPECT_LE(ticks, TcpConnection::LINGER_TICKS);
            EXPECT_EQ(connection->error(), "the peer did not close");
        } else {
            EXPECT_EQ(request->error(), "the server took too long");
            EXPECT_LE(ticks, HttpRequest::PATIENCE_TICKS + 2);
        }
    }
}

TEST_F(Operations, HttpResetsItsConnectionWhenCancelledAfterTheAnswer) {
    serve("HTTP/1.0 200 OK\r\n\r\nbody");
    const auto request = finished<HttpRequest>("http://10.0.2.2");
    take();
    request->cancel();
    const auto sent = take();
    ASSERT_THAT(sent, SizeIs(1));
    EXPECT_TRUE(sent[0].tcp().has(TcpSegment::RST));
    EXPECT_EQ(request->error(), "");
    EXPECT_EQ(request->body(), "body");

    web_server = nullptr;
    const auto refused = finished<HttpRequest>("http://10.0.2.2");
    take();
    refused->cancel();
    EXPECT_THAT(take(), IsEmpty());
    EXPECT_EQ(refused->error(), "10.0.2.2: no answer");
}

// A size is hexadecimal digits alone, which extensions may follow; a size written any other way is nonsense.
TEST(HttpAnswer, UnchunksWhatArrivedAndStopsAtNonsense) {
    enum Ending { WHOLE, CUT_SHORT, MALFORMED };
    const std::tuple<std::string, std::string, Ending> cases[] = {
        {"4\r\nWiki\r\nA;x=1\r\n0123456789\r\n0\r\nT: 1\r\n\r\n", "Wiki0123456789", WHOLE},
        {"2\r\nab\r\n0\r\n", "ab", WHOLE},
        {"0002 \t;x=\"y z\"\r\nab\r\n000\r\n", "ab", WHOLE},
        {"2\r\nab\r\n-6\r\ncd", "ab", MALFORMED},
        {"zz\r\nab", "", MALFORMED},
        {"0x5\r\nhello\r\n0\r\n\r\n", "", MALFORMED},
        {"+5\r\nhello\r\n0\r\n\r\n", "", MALFORMED},
        {"0_5\r\nhello\r\n0\r\n\r\n", "", MALFORMED},
        {"1_0\r\nhello\r\n0\r\n\r\n", "", MALFORMED},
        {"5\r\nhello\r\n-8000000000000001\r\nworld\r\n0\r\n\r\n", "hello", MALFORMED},
        {" 5\r\nhello\r\n0\r\n\r\n", "", MALFORMED},
        {"5 \r\nhello\r\n0\r\n\r\n", "", MALFORMED},
        {"\r\nhello\r\n0\r\n\r\n", "", MALFORMED},
        {"5;x\ny\r\nhello\r\n0\r\n\r\n", "", MALFORMED},
        {"2\r\nab\r\n9\r\ncut", "abcut", CUT_SHORT},
        {"2\r\nab\r\n", "ab", CUT_SHORT},
        {"2\r\nab", "ab", CUT_SHORT},
        {"2\r\nab\r", "ab", CUT_SHORT},
        {"2\r\nab\r\n0", "ab", CUT_SHORT},
        {"ffffffffffffffffff\r\nab", "ab", CUT_SHORT},
        {"", "", CUT_SHORT},
        {"5\r\nhelloXX\r\n5\r\nworld\r\n0\r\n\r\n", "hello", MALFORMED},
        {"3\r\nhello\r\n0\r\n\r\n", "hel", MALFORMED},
        {"2\r\nab\n\r\n0\r\n\r\n", "ab", MALFORMED}};
    for (const auto& [chunks, body, ending] : cases) {
        const auto answer = HttpAnswer::parse("HTTP/1.1 200\r\nTransfer-Encoding: Chunked\r\n\r\n" + chunks);
        EXPECT_EQ(answer->body, body) << chunks;
        EXPECT_EQ(answer->cut_short, ending == CUT_SHORT) << chunks;
        EXPECT_EQ(answer->malformed, ending == MALFORMED) << chunks;
    }
}

// Three digits, whatever white space is around them; any other status, or a line that another reader may take as
// two, is no answer that can be trusted.
TEST(HttpAnswer, ReadsTheStatusAsThreeDigits) {
    using namespace std::string_literals;
    const std::pair<std::string, int> cases[] = {{"HTTP/1.1 200 OK", 200},
                                                 {"HTTP/1.0  404", 404},
                                                 {"HTTP/1.1 2_00 OK", 0},
                                                 {"HTTP/1.1 20 OK", 0},
                                                 {"HTTP/1.1 2000 OK", 0},
                                                 {"HTTP/1.1 +20 OK", 0},
                                                 {"HTTP/1.1 0x1 OK", 0},
                                                 {"HTTP/1.1 OK", 0},
                                                 {"HTTP/", 0},
                                                 {"HTTP/1.1 200 OK\nContent-Length: 2", 0},
                                                 {"HTTP/1.1 200\rContent-Length: 2", 0},
                                                 {"HTTP/1.1 200 OK\0"s, 0}};
    for (const auto& [line, status] : cases) {
        const auto answer = HttpAnswer::parse(line + "\r\n\r\nhello");
        EXPECT_EQ(answer->status, status) << line;
        EXPECT_EQ(answer->malformed, status == 0) << line;
    }
}

// Chunked can only be the one coding, in one field or over several; no other can be undone.
TEST(HttpAnswer, UnchunksOnlyWhereChunkedIsTheOnlyCoding) {
    const std::pair<std::string, bool> cases[] = {{"chunked", true},
                                                  {" CHUNKED ", true},
                                                  {", chunked,", true},
                                                  {"gzip, chunked", false},
                                                  {"gzip\r\nTransfer-Encoding: chunked", false},
                                                  {"chunked\r\ntransfer-encoding: chunked", false},
                                                  {"notchunked-please", false},
                                                  {"chunked, gzip", false},
                                                  {"chunkedx", false},
                                                  {"", false}};
    for (const auto& [coding, unchunked] : cases) {
        const auto answer =
            HttpAnswer::parse("HTTP/1.1 200 OK\r\nTransfer-Encoding:" + coding + "\r\n\r\n2\r\nab\r\n0\r\n\r\n");
        EXPECT_EQ(answer->malformed, !unchunked) << coding;
        EXPECT_EQ(answer->body, unchunked ? "ab" : "") << coding;
    }
}

// Only a body shorter than a length in plain digits is cut short, and a longer one is cut to the length; one without
// a length ends where the connection did.
TEST(HttpAnswer, IsCutShortBeforeItsContentLengthAndEndsThere) {
    const std::tuple<std::string, std::string, bool> cases[] = {
        {"Content-Length: 5", "hello", false},
        {"content-length:  4 ", "hell", false},
        {"Content-Length: 0", "", false},
        {"Content-Length: 6", "hello", true},
        {"Content-Length: 99999999999999999999999", "hello", true},
        {"Content-Length: 6, 6", "hello", true},
        {"Content-Length: 4, 4", "hell", false},
        {"Content-Length: 4\r\nContent-Length: 4", "hell", false},
        {"X: 6", "hello", false}};
    for (const auto& [header, body, cut_short] : cases) {
        const auto answer = HttpAnswer::parse("HTTP/1.1 200 OK\r\n" + header + "\r\n\r\nhello");
        EXPECT_EQ(answer->body, body) << header;
        EXPECT_EQ(answer->cut_short, cut_short) << header;
    }
}

// Lengths that disagree, in one field or in two, say nothing of where the body ends; nor does a length that is not
// plain digits, which another reader may take as a number all the same, nor a field whose name is not a token, and so
// may or may not be the one it names, nor a line that may be read as two, as part of the one before, or as no field at
// all.
TEST(HttpAnswer, IsMalformedWhereItsLengthsDisagree) {
    using namespace std::string_literals;
    const std::string headers[] = {"Content-Length: 5\r\nContent-Length: 3",
                                   "Content-Length: 3\r\ncontent-length: 5",
                                   "Content-Length: 5, 3",
                                   "Content-Length: 5\r\nContent-Length: 5, 3",
                                   "Content-Length: 5\r\nContent-Length: abc",
                                   "Content-Length: 5\r\nContent-Length:",
                                   "Content-Length: 5\r\nContent-Length: 5x",
                                   "Content-Length: 5,,3",
                                   "Content-Length: abc\r\nContent-Length: 5",
                                   "Content-Length: +3",
                                   "Content-Length: 3x",
                                   "Content-Length: 0x3",
                                   "Content-Length:",
                                   "Content-Length: abc\r\nContent-Length: abc",
                                   "Transfer-Encoding : chunked",
                                   "Content-Length\t: 5",
                                   "X: 1\r\n Transfer-Encoding: chunked",
                                   " Content-Length: 3",
                                   "Content Length: 3",
                                   "Content-Length: 5\r\n 3",
                                   "Content-Length: 5\nTransfer-Encoding: chunked",
                                   "Transfer-Encoding: chunked\rX: 1",
                                   "Transfer-Encoding\0: chunked"s,
                                   "Transfer\u00A0Encoding: chunked",
                                   "Transfer-Encoding chunked",
                                   "Content-Length\0: 5"s,
                                   ": 5",
                                   "(Content-Length): 5",
                                   "Content-Length: 5\0"s};
    for (const std::string& header : headers) {
        const std::string text = "HTTP/1.1 200 OK\r\n" + header + "\r\n\r\nhello";
        EXPECT_TRUE(HttpAnswer::parse(text)->malformed) << header;
        EXPECT_TRUE(HttpAnswer::ends_within(text)) << header;
    }
}

// Whatever their headers say; an interim answer is passed over for the one behind it.
TEST(HttpAnswer, HasNoBodyWhereItsStatusSaysSo) {
    const std::tuple<std::string, int, std::string> cases[] = {
        {"HTTP/1.1 204 No Content\r\nContent-Length: 5\r\n\r\n", 204, ""},
        {"HTTP/1.1 304 Not Modified\r\nContent-Length: 5\r\n\r\nhello", 304, ""},
        {"HTTP/1.1 304 Not Modified\r\nTransfer-Encoding: chunked\r\n\r\n", 304, ""},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\n\r\nhello", 200, "hello"},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\nHTTP/1.0 204 None\r\n\r\n", 204, ""}};
    for (const auto& [text, status, body] : cases) {
        const auto answer = HttpAnswer::parse(text);
        EXPECT_EQ(answer->status, status) << text;
        EXPECT_EQ(answer->body, body) << text;
        EXPECT_FALSE(answer->cut_short || answer->malformed) << text;
    }
    // Passed over, an interim answer is still read by the rules of the one behind it.
    for (const std::string field : {"Link x", "X: 1\nContent-Length: 3", " Link: x"})
        EXPECT_TRUE(
            HttpAnswer::parse("HTTP/1.1 103 Early\r\n" + field + "\r\n\r\nHTTP/1.1 200 OK\r\n\r\nhello")->malformed)
            << field;
    EXPECT_FALSE(HttpAnswer::parse("HTTP/1.1 100 Continue\r\n\r\n"));
    EXPECT_FALSE(HttpAnswer::parse("HTTP/1.1 100 Continue\r\n\r\nhello"));
}

TEST(HttpAnswer, EndsWhereItsHeadersSay) {
    const std::pair<std::string, bool> cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello", true},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhell", false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n", true},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n", false},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabXX", true},
        {"HTTP/1.1 204 No Content\r\n\r\n", true},
        {"HTTP/1.1 200 OK\r\n\r\nhello", false},
        {"HTTP/1.1 100 Continue\r\n\r\n", false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n", false}};
    for (const auto& [text, ends] : cases)
        EXPECT_EQ(HttpAnswer::ends_within(text), ends) << text;
}

// A server that holds the connection open after a whole answer is reset once it has had time to close.
TEST_F(Operations, HttpTakesAWholeAnswerAtOnce) {
    closes_connections = false;
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\n\r\nhello", "hel"},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n", "hello"},
        {"HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 304 Not Modified\r\nContent-Length: 9\r\n\r\n", ""}};
    for (const auto& [page, body] : cases) {
        serve(page);
        const auto request = network.start<HttpRequest>("http://10.0.2.2");
        EXPECT_LT(run_until_done(*request), 10) << page;
        EXPECT_EQ(request->error(), "") << page;
        EXPECT_EQ(request->body(), body) << page;
        const auto sent = take();
        EXPECT_TRUE(sent.back().tcp().has(TcpSegment::FIN)) << page;
    }
    run(TcpConnection::LINGER_TICKS + 30);
    const auto resets = take();
    ASSERT_THAT(resets, SizeIs(3));
    EXPECT_TRUE(std::ranges::all_of(resets, [](const Sent& sent) { return sent.tcp().has(TcpSegment::RST); }));
}

TEST_F(Operations, FetchAnswersTheBodyOrRaises) {
    serve("HTTP/1.0 200 OK\r\n\r\nhello");
    const auto pause = [&] { advance(); };
    EXPECT_EQ(network.fetch("http://10.0.2.2", {pause}), "hello");

    Network without_card(std::make_unique<NetworkCard>());
    EXPECT_EQ(attempt([&] { without_card.fetch("http://10.0.2.2", {pause}); })->describe(), "IOError: no network card");

    web_server = nullptr;
    EXPECT_THROW(network.fetch("http://10.0.2.2", {[] { throw RangeError("interrupted"); }}), RangeError);
    EXPECT_TRUE(take().back().tcp().has(TcpSegment::RST));
}

// A fetch that ends with the server's answer, taken or not, leaves the connection closed normally.
TEST_F(Operations, FetchAfterTheWholeAnswerClosesWithoutAReset) {
    const auto pause = [&] { advance(); };
    const std::pair<std::string, std::string> cases[] = {
        {"HTTP/1.0 200 OK\r\n\r\nhello", "hello"}, {"SSH-2.0\r\n\r\n", "IOError: the server sent no HTTP answer"}};
    for (const auto& [page, result] : cases) {
        serve(page);
        take();
        std::string body;
        const auto error = attempt([&] { body = network.fetch("http://10.0.2.2", {pause}); });
        EXPECT_EQ(error ? error->describe() : body, result);
        run(5);
        const auto sent = take();
        EXPECT_TRUE(std::ranges::any_of(sent, [](const Sent& segment) { return segment.tcp().has(TcpSegment::FIN); }))
            << page;
        EXPECT_TRUE(std::ranges::none_of(sent, [](const Sent& segment) { return segment.tcp().has(TcpSegment::RST); }))
            << page;
    }
}

// A web server behind a slow link: a few segments a tick in all, taken in turn by the connections that have room for
// them, a probe once in a while of a window that says none, and what was not confirmed for a while sent again.
struct SlowServer {
    static constexpr int SEGMENTS_PER_TICK = 2;
    static constexpr Ticks PROBE_TICKS = 10, RESEND_TICKS = 100;

    // By our port; numbers count from the first byte of each stream.
    struct Stream {
        uint32_t ours = 0; // our first sequence number
        size_t asked = 0, confirmed = 0, sent = 0;
        uint16_t window = 0;
        bool fin_sent = false, small = false;
        Ticks progress_at = 0;
    };

    void hear(const FakeLan::Sent& sent) {
        const TcpSegment segment = sent.tcp();
        Stream& stream = streams[segment.source_port];
        if (segment.has(TcpSegment::SYN)) {
            stream = {.ours = segment.sequence + 1, .progress_at = Port::ticks()};
            send(segment.source_port, TcpSegment::SYN, 0, {}, ByteVector{2, 4, 5, 180});
            return;
        }
        if (segment.sequence - stream.ours == stream.asked) {
            stream.small |= stream.asked == 0 && Bytes::as_text(segment.payload).starts_with("GET /small ");
            stream.asked += segment.payload.size();
        }
        const size_t confirmed = segment.confirmed - 1;
        if (confirmed > stream.confirmed) {
            stream.confirmed = confirmed;
            stream.progress_at = Port::ticks();
        }
        stream.sent = std::max(stream.sent, stream.confirmed);
        stream.window = segment.window;
    }

    // After the network's turn, with what it sent in it.
    void turn(const std::vector<FakeLan::Sent>& sent) {
        for (const FakeLan::Sent& each : sent)
            if (each.ip().protocol == Ipv4Packet::TCP)
                hear(each);
        int budget = SEGMENTS_PER_TICK;
        // In turn among those whose window is open, which those that say none would skew.
        std::vector<uint16_t> ports, closed;
        for (const auto& [port, stream] : streams)
            (stream.window > 0 ? ports : closed).push_back(port);
        std::ranges::rotate(ports, ports.begin() + (ports.empty() ? 0 : Port::ticks() % ports.size()));
        ports.insert(ports.end(), closed.begin(), closed.end());
        for (const uint16_t port : ports) {
            Stream& stream = streams[port];
            const std::string& page = page_of(stream);
            if (stream.asked == 0 || stream.confirmed >= page.size())
                continue;
            if (Port::ticks() - stream.progress_at >= RESEND_TICKS) {
                stream.sent = stream.confirmed;
                stream.progress_at = Port::ticks();
            }
            const size_t until = std::min(page.size(), stream.confirmed + stream.window);
            for (; budget > 0 && stream.sent < until; --budget) {
                const size_t count = std::min<size_t>(until - stream.sent, TcpConnection::SEGMENT_BYTES);
                send(port, 0, stream.sent, Bytes::of(page).subspan(stream.sent, count));
                stream.sent += count;
            }
            if (stream.window == 0 && Port::ticks() % PROBE_TICKS == 0)
                send(port, 0, stream.confirmed, Bytes::of(page).subspan(stream.confirmed, 1));
            if (stream.sent == page.size() && !stream.fin_sent) {
                send(port, TcpSegment::FIN, page.size());
                stream.fin_sent = true;
            }
        }
    }

    // What it asked for: the page, or at /small a short one.
    const std::string& page_of(const Stream& stream) const { return stream.small ? small_page : page; }

    void send(uint16_t port, uint8_t flags, size_t at, ByteView payload = {}, ByteView options = {}) {
        const Stream& stream = streams[port];
        lan.incoming.push_back(FakeLan::frame(
            FakeLan::SERVER, TcpSegment{.source_port = 80,
                                        .destination_port = port,
                                        .sequence = static_cast<uint32_t>(at + (flags & TcpSegment::SYN ? 0 : 1)),
                                        .confirmed = static_cast<uint32_t>(stream.ours + stream.asked),
                                        .flags = static_cast<uint8_t>(flags | TcpSegment::ACK),
                                        .window = 0xFFFF,
                                        .options = options,
                                        .payload = payload}));
    }

    FakeLan& lan;
    std::string page, small_page = "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok";
    std::map<uint16_t, Stream> streams;
};

// One program starts sixteen fetches at once whose answers together are more than its connections may keep, from a
// server that takes longer to send them all than a fetch may take: each is whole, however long it waited for room
// that the others held. So it is where the connections of three other programs keep all that programs may together.
struct FetchesAtOnce : Operations, testing::WithParamInterface<bool> {};

INSTANTIATE_TEST_SUITE_P(Operations, FetchesAtOnce, testing::Values(false, true),
                         [](const auto& others_keep_all) { return others_keep_all.param ? "OthersKeepAll" : "Alone"; });

TEST_P(FetchesAtOnce, AllEndWhole) {
    std::vector<ProgramMark::Held> others;
    std::vector<std::shared_ptr<ProgramKeeping>> kept_by_others;
    if (GetParam())
        for (int p = 0; p < Network::PROGRAMS_AT_THEIR_FULLEST; ++p) {
            kept_by_others.push_back(network.keeping_of(Asker(others.emplace_back(ProgramMark::make()))));
            ASSERT_TRUE(kept_by_others.back()->stream.keep(Network::STREAM_BYTES_OF_A_PROGRAM));
        }
    constexpr int FETCHES = 16;
    constexpr size_t BODY_BYTES = 600'000;
    SlowServer server{*this, "HTTP/1.0 200 OK\r\nContent-Length: 600000\r\n\r\n" + std::string(BODY_BYTES, 'x')};
    const ProgramMark::Held program = ProgramMark::make();
    std::vector<std::shared_ptr<HttpRequest>> requests;
    network.for_asker(Asker(program), [&] {
        for (int i = 0; i < FETCHES; ++i)
            requests.push_back(network.start<HttpRequest>(fmt::format("http://93.184.216.34/{}", i)));
    });
    const auto all_done = [&] { return std::ranges::all_of(requests, std::mem_fn(&HttpRequest::done)); };
    Ticks ticks = 0;
    for (network.poll(); !all_done() && ticks < 20 * HttpRequest::PATIENCE_TICKS; ++ticks) {
        server.turn(take());
        run(1);
    }
    EXPECT_GT(ticks, HttpRequest::PATIENCE_TICKS);
    for (const auto& request : requests) {
        EXPECT_EQ(request->error(), "") << request->url();
        EXPECT_EQ(request->body().size(), BODY_BYTES) << request->url();
    }
}

// A program's fetches of long answers from a slow server fill its room, and more wait for it: a fetch of a short page
// started after them is whole before any of them, though it too finds no room for a long answer.
TEST_F(Operations, AShortAnswerWaitsForNoSlowSibling) {
    constexpr size_t BODY_BYTES = 600'000;
    SlowServer server{*this, "HTTP/1.0 200 OK\r\nContent-Length: 600000\r\n\r\n" + std::string(BODY_BYTES, 'x')};
    const ProgramMark::Held program = ProgramMark::make();
    std::vector<std::shared_ptr<HttpRequest>> slow;
    const auto fetch = [&](const std::string& path) {
        return network.for_asker(Asker(program),
                                 [&] { return network.start<HttpRequest>("http://93.184.216.34/" + path); });
    };
    for (size_t i = 0; i <= Network::STREAM_BYTES_OF_A_PROGRAM / HttpRequest::ANSWER_ROOM; ++i)
        slow.push_back(fetch(fmt::format("{}", i)));
    const auto turn = [&] {
        server.turn(take());
        run(1);
    };
    network.poll();
    for (int i = 0; i < 10; ++i)
        turn();
    const auto small = fetch("small");
    const auto any_done = [&] { return std::ranges::any_of(slow, std::mem_fn(&HttpRequest::done)); };
    while (!small->done() && !any_done())
        turn();
    EXPECT_TRUE(small->done());
    EXPECT_EQ(small->error(), "");
    EXPECT_EQ(small->body(), "ok");
    EXPECT_FALSE(any_done());
}

// Where the network's own task runs while the waiter pauses, that task polls, and the waiter does not.
TEST_F(Operations, AWaiterPollsOnlyWhereNoOtherTaskDoes) {
    serve("HTTP/1.0 200 OK\r\n\r\nhello");
    for (const bool others_run : {false, true}) {
        const int64_t sent_before = network.frames_out();
        int64_t sent_before_pause = 0;
        const Network::Waiter waiter{.pause =
                                         [&] {
                                             sent_before_pause = network.frames_out() - sent_before;
                                             throw RangeError("enough");
                                         },
                                     .others_run = [=] { return others_run; }};
        EXPECT_THROW(network.fetch("http://10.0.2.2", waiter), RangeError);
        EXPECT_EQ(sent_before_pause > 0, !others_run) << others_run;
    }
}

} // namespace
