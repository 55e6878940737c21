#pragma once

#include <deque>
#include <map>
#include <memory>

#include "lib/net/ethernet_link.h"
#include "lib/net/kept_bytes.h"
#include "lib/net/wire/packets.h"
#include "lib/platform/port.h"

// ARP: knows which card has which IPv4 address on this wire, and holds packets back until it has found out.
//
// It asks for an address at most once a second, ASKS times, and then gives up on it and drops what waited for it; a
// packet for it after that asks again. What waits is held for its neighbour, in the order it was sent, and counts in
// the bound of whoever sent it: a sender whose packets no longer fit loses its own oldest, so that one program's
// silent neighbours push out nobody else's packets, and all that waits for a neighbour that answers leaves together.
//
// It learns as ARP was meant to: a sender that it knows, or asks for, is updated by whatever it sends, but a new one is
// taken in only when it speaks to this machine, so that strangers asking each other cannot push out the neighbours it
// talks to. When KEPT_NEIGHBORS are known, the one longest unused makes room, never the gateway: hundreds of strangers
// asking for this machine each second would otherwise push it out between two of its programs' fetches.
class Neighbors {
public:
    static constexpr size_t KEPT_NEIGHBORS = 256;
    static constexpr Ticks ASK_TICKS = TICKS_PER_SECOND;
    static constexpr int ASKS = 3;
    // What a packet held costs beside its bytes: its record, its place in the sender's order.
    static constexpr size_t COST_OF_HELD = 96;
    // Most neighbours that one sender's packets have had asked for, and not yet found or given up on, so that a program
    // that sends to every address of a large network does not make the machine ask for all of them each second.
    static constexpr int ASKINGS_OF_A_SENDER = 64;
    // What the system's own packets may take while they wait.
    static constexpr size_t HELD_BYTES_OF_THE_SYSTEM = 256 << 10;

    explicit Neighbors(EthernetLink& link) : link_(link) {}
    Neighbors(const Neighbors&) = delete;

    void set_own_address(IpAddress address, IpAddress gateway) {
        own_address_ = address;
        gateway_ = gateway;
    }

    // Whether it learned or answered anything.
    bool handle_arp(const ArpPacket& arp);
    // What the packet waits in counts in the sender's bound: without one, in the system's.
    void send_to_hop(IpAddress hop, ByteVector packet, std::shared_ptr<KeptBytes> sender = nullptr);
    // Asks again for those it has waited a second for, and gives up on those asked often enough.
    void step();

private:
    struct Neighbor {
        IpAddress address;
        MacAddress mac;
    };
    struct Known {
        MacAddress mac;
        uint64_t used; // when it was last heard from or sent to, counted in those
    };
    struct Held {
        uint64_t number; // in the order all were held
        ByteVector packet;
        std::shared_ptr<KeptBytes> sender;
    };
    // A neighbour that has been asked for and not yet found.
    struct Asking {
        Ticks asked_at;
        int asks;
        std::shared_ptr<KeptBytes> started_by;
        std::deque<Held> held; // oldest first
    };
    struct Asked {
        IpAddress address;
        Ticks at;
    };

    void learn(const Neighbor& neighbor);
    void hold(IpAddress hop, Asking& asking, ByteVector packet, const std::shared_ptr<KeptBytes>& sender);
    // The sender's oldest, whichever neighbour it waits for.
    void drop_oldest_of(const KeptBytes* sender);
    void let_go(const Held& held);
    void unplace(const KeptBytes* sender, uint64_t number);
    void ask(IpAddress address, Asking& asking);
    void forget(std::map<IpAddress, Asking>::iterator asking);
    void send_arp(uint16_t operation, const Neighbor& target);

    EthernetLink& link_;
    IpAddress own_address_ = IPv4::NONE, gateway_ = IPv4::NONE;
    std::map<IpAddress, Known> known_;
    uint64_t uses_ = 0;
    std::map<IpAddress, Asking> asking_;
    // When each neighbour was asked for, in that order; one asked again since, or no longer asked for, is passed over.
    std::deque<Asked> asked_;
    // Each sender's packets that wait, oldest first, and whom they wait for; and how many neighbours it had asked for.
    std::map<const KeptBytes*, std::map<uint64_t, IpAddress>> held_of_senders_;
    std::map<const KeptBytes*, int> askings_of_senders_;
    uint64_t packets_held_ = 0;
    const std::shared_ptr<KeptBytes> system_ = std::make_shared<KeptBytes>(HELD_BYTES_OF_THE_SYSTEM);
};
