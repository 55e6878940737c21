#pragma once

#include "lib/net/cards/descriptor_ring.h"
#include "lib/net/cards/e1000_family.h"
#include "lib/net/cards/network_card.h"

// Intel's gigabit cards. The card works through a ring from its head up to the tail, which the driver moves on.
class E1000 : public NetworkCard {
public:
    // Finds such a card and brings it up.
    static std::unique_ptr<NetworkCard> probe();

    E1000(const E1000Family& family, Registers registers, DescriptorRing receiving, DescriptorRing sending);

    std::string_view name() const override { return family_.name; }
    bool present() const override { return true; }
    using NetworkCard::receive;
    bool receive(FrameTaker& taker) override;
    // One slot always stays with the driver: with its tail at its head, the card has no room at all.
    std::optional<size_t> frames_kept() const override { return receiving_.count() - 1; }

private:
    void send(ByteView frame) override;

    void reset();
    void bring_link_up();
    void read_address();
    uint16_t eeprom_word(int index);
    void start_receiver();
    void start_transmitter();
    void point_at(const Registers& queue, const DescriptorRing& ring);
    void enable(const Registers& queue);

    const E1000Family& family_;
    Registers registers_, receive_queue_, transmit_queue_;
    DescriptorRing receiving_, sending_;
    bool inside_long_frame_ = false;
};
