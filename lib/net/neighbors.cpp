/*
 * Finds the card behind a next hop by ARP and sends IPv4 packets there. A packet for a known hop
 * leaves at once; for others send_to_hop() starts an asking and holds the packet, until an ARP
 * packet from that hop lets learn() send all that waits, or step() gives up. Each held packet
 * stands both in its neighbour's queue and in its sender's order, and counts in its sender's
 * bound, so the three have to change together.
 */
#include "lib/net/neighbors.h"

#include <algorithm>

// A request for this machine is answered after its sender is learned, so that what waited for the asker leaves first.
bool Neighbors::handle_arp(const ArpPacket& arp) {
    // A sender without an address yet teaches nothing, though its request for this machine is
    // still answered. While this machine has no address itself, no packet counts as meant for it.
    const Neighbor sender{arp.sender, arp.sender_mac};
    const bool for_us = own_address_ != IPv4::NONE && arp.target == own_address_;
    const bool teaches =
        sender.address != IPv4::NONE && (for_us || known_.contains(sender.address) || asking_.contains(sender.address));
    if (teaches)
        learn(sender);
    if (arp.operation == ArpPacket::REQUEST && for_us)
        send_arp(ArpPacket::REPLY, sender);
    return teaches || for_us;
}

void Neighbors::send_to_hop(IpAddress hop, ByteVector packet, std::shared_ptr<KeptBytes> sender) {
    if (hop == IPv4::BROADCAST)
        return link_.send_frame(MacAddress::BROADCAST, EthernetFrame::TYPE_IPV4, packet);
    if (const auto known = known_.find(hop); known != known_.end()) {
        known->second.used = ++uses_;
        return link_.send_frame(known->second.mac, EthernetFrame::TYPE_IPV4, packet);
    }
    if (!sender)
        sender = system_;
    auto asking = asking_.find(hop);
    if (asking == asking_.end()) {
        int& askings = askings_of_senders_[sender.get()];
        // At the limit the packet is dropped without a word, but packets for neighbours already
        // being asked for are still held.
        if (askings == ASKINGS_OF_A_SENDER)
            return;
        asking = asking_.emplace(hop, Asking{.asked_at = 0, .asks = 0, .started_by = sender, .held = {}}).first;
        ++askings;
        try {
            ask(hop, asking->second);
        } catch (...) {
            // Takes back the count and the entry, or the failed asking would use up one of the
            // sender's places.
            forget(asking);
            throw;
        }
    }
    hold(hop, asking->second, std::move(packet), sender);
}

// The sender's oldest make room; a packet that does not fit though it holds none is dropped.
void Neighbors::hold(IpAddress hop, Asking& asking, ByteVector packet, const std::shared_ptr<KeptBytes>& sender) {
    const size_t cost = packet.size() + COST_OF_HELD;
    // A packet of 1400 bytes needs 1496 here. Each round takes one packet from the sender, so the
    // loop ends at the latest when it holds none.
    while (!sender->keep_on_floor(cost)) {
        if (!held_of_senders_.contains(sender.get()))
            return;
        drop_oldest_of(sender.get());
    }
    const uint64_t number = packets_held_++;
    try {
        held_of_senders_[sender.get()].emplace(number, hop);
        asking.held.push_back({number, std::move(packet), sender});
    } catch (...) {
        // Also clears the empty order that a failed emplace may leave, since drop_oldest_of()
        // takes the first of any order it finds.
        unplace(sender.get(), number);
        sender->give_back(cost);
        throw;
    }
}

// Both orders are by number, so it is found without a walk.
void Neighbors::drop_oldest_of(const KeptBytes* sender) {
    const auto of_sender = held_of_senders_.find(sender);
    const auto [number, hop] = *of_sender->second.begin();
    std::deque<Held>& held = asking_.at(hop).held;
    const auto oldest = std::ranges::lower_bound(held, number, {}, &Held::number);
    // Moved out before the erase, because let_go() still needs its size, number and sender.
    const Held dropped = std::move(*oldest);
    held.erase(oldest);
    let_go(dropped);
}

// Gives back what it kept of its sender's, and its place in the sender's order.
void Neighbors::let_go(const Held& held) {
    held.sender->give_back(held.packet.size() + COST_OF_HELD);
    unplace(held.sender.get(), held.number);
}

void Neighbors::unplace(const KeptBytes* sender, uint64_t number) {
    const auto of_sender = held_of_senders_.find(sender);
    if (of_sender == held_of_senders_.end())
        return;
    of_sender->second.erase(number);
    if (of_sender->second.empty())
        held_of_senders_.erase(of_sender);
}

void Neighbors::ask(IpAddress address, Asking& asking) {
    asking.asked_at = Port::ticks();
    ++asking.asks;
    asked_.push_back({address, asking.asked_at});
    send_arp(ArpPacket::REQUEST, {address, {}});
}

// A neighbour whose packets were all pushed out is asked for no more.
void Neighbors::step() {
    const Ticks now = Port::ticks();
    // Entries are in the order of asking, so the first that is not due ends the walk. With three
    // asks, made at 0, 1 and 2 seconds, a silent neighbour is given up at 3.
    while (!asked_.empty() && now - asked_.front().at >= ASK_TICKS) {
        const Asked due = asked_.front();
        asked_.pop_front();
        const auto asking = asking_.find(due.address);
        if (asking == asking_.end() || asking->second.asked_at != due.at)
            continue;
        if (asking->second.asks < ASKS && !asking->second.held.empty())
            ask(due.address, asking->second);
        else
            forget(asking);
    }
}

void Neighbors::forget(std::map<IpAddress, Asking>::iterator asking) {
    for (const Held& held : asking->second.held)
        let_go(held);
    // The asking's hold on its starter keeps this raw pointer from being reused by another bound
    // while it is counted.
    const auto askings = askings_of_senders_.find(asking->second.started_by.get());
    if (--askings->second == 0)
        askings_of_senders_.erase(askings);
    asking_.erase(asking);
}

void Neighbors::learn(const Neighbor& neighbor) {
    // The gateway ranks as the most recently used, so another neighbour is chosen.
    if (!known_.contains(neighbor.address) && known_.size() == KEPT_NEIGHBORS)
        known_.erase(std::ranges::min_element(
            known_, {}, [&](const auto& known) { return known.first == gateway_ ? UINT64_MAX : known.second.used; }));
    known_[neighbor.address] = {neighbor.mac, ++uses_};

    const auto asking = asking_.find(neighbor.address);
    if (asking == asking_.end())
        return;
    // Taken out first, so that forget() finds an empty queue and gives nothing back twice.
    std::deque<Held> held;
    held.swap(asking->second.held);
    for (const Held& packet : held)
        let_go(packet);
    forget(asking);
    for (const Held& packet : held)
        link_.send_frame(neighbor.mac, EthernetFrame::TYPE_IPV4, packet.packet);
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
