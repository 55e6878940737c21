#include "lib/net/neighbors.h"

#include <algorithm>

void Neighbors::handle_arp(const ArpPacket& arp) {
    const Neighbor sender{arp.sender, arp.sender_mac};
    if (sender.address != IPv4::NONE)
        learn(sender);
    if (arp.operation == ArpPacket::REQUEST && own_address_ != IPv4::NONE && arp.target == own_address_)
        send_arp(ArpPacket::REPLY, sender);
}

void Neighbors::send_to_hop(IpAddress hop, ByteVector packet) {
    if (hop == IPv4::BROADCAST)
        return link_.send_frame(MacAddress::BROADCAST, EthernetFrame::TYPE_IPV4, packet);
    if (const auto neighbor = std::ranges::find(known_, hop, &Neighbor::address); neighbor != known_.end())
        return link_.send_frame(neighbor->mac, EthernetFrame::TYPE_IPV4, packet);
    if (held_.size() == HELD_PACKETS)
        held_.pop_front();
    held_.push_back({hop, std::move(packet)});
    send_arp(ArpPacket::REQUEST, {hop, {}});
}

void Neighbors::learn(const Neighbor& neighbor) {
    std::erase_if(known_, [&](const Neighbor& known) { return known.address == neighbor.address; });
    if (known_.size() == KEPT_NEIGHBORS)
        known_.pop_back();
    known_.push_front(neighbor);

    const auto waits_for_it = [&](const HeldPacket& held) { return held.next_hop == neighbor.address; };
    for (const HeldPacket& held : held_)
        if (waits_for_it(held))
            link_.send_frame(neighbor.mac, EthernetFrame::TYPE_IPV4, held.packet);
    std::erase_if(held_, waits_for_it);
}

void Neighbors::send_arp(uint16_t operation, const Neighbor& target) {
    const ArpPacket arp{.operation = operation,
                        .sender_mac = link_.card().mac(),
                        .sender = own_address_,
                        .target_mac = target.mac,
                        .target = target.address};
    const MacAddress& destination = operation == ArpPacket::REQUEST ? MacAddress::BROADCAST : target.mac;
    link_.send_frame(destination, EthernetFrame::TYPE_ARP, arp.encode());
}
