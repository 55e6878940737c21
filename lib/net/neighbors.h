#pragma once

#include <deque>

#include "lib/net/ethernet_link.h"
#include "lib/net/wire/packets.h"

// ARP: knows which card has which IPv4 address on this wire, and holds packets back until it has found out.
class Neighbors {
public:
    static constexpr size_t KEPT_NEIGHBORS = 256, HELD_PACKETS = 16;

    explicit Neighbors(EthernetLink& link) : link_(link) {}

    void set_own_address(IpAddress address) { own_address_ = address; }

    void handle_arp(const ArpPacket& arp);
    void send_to_hop(IpAddress hop, ByteVector packet);

private:
    struct Neighbor {
        IpAddress address;
        MacAddress mac;
    };

    struct HeldPacket {
        IpAddress next_hop;
        ByteVector packet;
    };

    void learn(const Neighbor& neighbor);
    void send_arp(uint16_t operation, const Neighbor& target);

    EthernetLink& link_;
    IpAddress own_address_ = IPv4::NONE;
    std::deque<Neighbor> known_;  // the one heard from last comes first
    std::deque<HeldPacket> held_; // oldest first
};
