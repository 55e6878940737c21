/*
 * Chooses the driver for the machine's card and holds the steps that drivers share around their
 * own send() and receive().
 */
#include "lib/net/cards/network_card.h"

#include <algorithm>

#include "lib/net/cards/e1000.h"
#include "lib/net/cards/rtl8139.h"
#include "lib/net/cards/rtl8169.h"

std::unique_ptr<NetworkCard> NetworkCard::find() {
    for (const auto probe : {Rtl8139::probe, E1000::probe})
        if (auto card = probe())
            return card;
    return Rtl8169::probe();
}

void NetworkCard::transmit(ByteView frame) {
    if (frame.size() <= LONGEST_FRAME)
        send(frame);
}

ByteVector NetworkCard::receive() {
    struct Copy : FrameTaker {
        void take(ByteView frame) override { copy.assign(frame.begin(), frame.end()); }
        ByteVector copy;
    } taker;
    receive(taker);
    return std::move(taker.copy);
}

uint16_t NetworkCard::store_frame(const DmaBuffer& buffer, ByteView frame) {
    // Cleared before the write, so that a frame of 42 bytes leaves zeros in bytes 42 to 59, not
    // the rest of an earlier one, and goes out as 60.
    buffer.slice(0, SHORTEST_FRAME).clear();
    buffer.write(0, frame);
    return std::max(frame.size(), SHORTEST_FRAME);
}

void NetworkCard::read_mac(const Registers& registers) {
    for (uint32_t i = 0; i < mac_.size(); ++i)
        mac_[i] = registers.get(Register8{i});
}
