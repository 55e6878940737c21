#include "lib/net/ethernet_link.h"

#include "lib/net/wire/packets.h"

ByteVector EthernetLink::receive() {
    ByteVector frame = card_->receive();
    if (frame.empty())
        return frame;
    ++frames_in_;
    if (capture_.recording())
        capture_.record(CapturedFrame::Direction::INCOMING, frame);
    return frame;
}

void EthernetLink::send_frame(const MacAddress& destination, uint16_t type, ByteView payload) {
    ByteVector frame = EthernetFrame{destination, card_->mac(), type, payload}.encode();
    card_->transmit(frame);
    ++frames_out_;
    if (capture_.recording())
        capture_.record(CapturedFrame::Direction::OUTGOING, std::move(frame));
}
