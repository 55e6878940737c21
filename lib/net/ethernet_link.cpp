/*
 * Wraps the card's receiving and sending so that counting and capturing happen in one place for
 * both directions.
 */
#include "lib/net/ethernet_link.h"

#include "lib/net/wire/packets.h"

bool EthernetLink::receive(FrameTaker& taker) {
    struct Counted : FrameTaker {
        Counted(EthernetLink& link, FrameTaker& taker) : link(link), taker(taker) {}
        // Runs only for frames the card hands over; one it drops as damaged can make receive()
        // return true without being counted.
        void take(ByteView frame) override {
            ++link.frames_in_;
            // The capture gets its own copy, because the card may reuse the viewed buffer once
            // take() returns.
            if (link.capture_.recording())
                link.capture_.record(CapturedFrame::Direction::INCOMING, {frame.begin(), frame.end()});
            taker.take(frame);
        }
        EthernetLink& link;
        FrameTaker& taker;
    } counted(*this, taker);
    return card_->receive(counted);
}

void EthernetLink::send_frame(const MacAddress& destination, uint16_t type, ByteView payload) {
    ByteVector frame = EthernetFrame{destination, card_->mac(), type, payload}.encode();
    card_->transmit(frame);
    ++frames_out_;
    // Recording comes last because it moves the frame's bytes away.
    if (capture_.recording())
        capture_.record(CapturedFrame::Direction::OUTGOING, std::move(frame));
}
