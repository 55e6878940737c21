#pragma once

#include "lib/net/cards/network_card.h"
#include "lib/net/packet_capture.h"

// The stack's one way to the card: every frame that passes is counted here, and captured while somebody watches.
class EthernetLink {
public:
    explicit EthernetLink(std::unique_ptr<NetworkCard> card) : card_(std::move(card)) {}

    const NetworkCard& card() const { return *card_; }
    PacketCapture& capture() { return capture_; }
    int64_t frames_in() const { return frames_in_; }
    int64_t frames_out() const { return frames_out_; }

    // Shows the taker the next frame where the card put it, once it is counted, and captured while somebody watches.
    // False if none has arrived.
    bool receive(FrameTaker& taker);
    void send_frame(const MacAddress& destination, uint16_t type, ByteView payload);

private:
    std::unique_ptr<NetworkCard> card_;
    PacketCapture capture_;
    int64_t frames_in_ = 0, frames_out_ = 0;
};
