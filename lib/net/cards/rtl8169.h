#pragma once

#include "lib/net/cards/descriptor_ring.h"
#include "lib/net/cards/network_card.h"

// Realtek's gigabit cards RTL8169, 8168 and 8111. A bit in each descriptor says whether the card or the driver owns it.
// It is the last card looked for, so an absent one stands for no card at all.
class Rtl8169 : public NetworkCard {
public:
    // Finds such a card and brings it up; without one that answers, the card is absent.
    static std::unique_ptr<NetworkCard> probe();

    // Absent.
    Rtl8169() = default;
    Rtl8169(Registers registers, DescriptorRing receiving, DescriptorRing sending);

    std::string_view name() const override { return "RTL8111/8168 (untested)"; }
    bool present() const override { return device_.has_value(); }
    using NetworkCard::receive;
    bool receive(FrameTaker& taker) override;
    std::optional<size_t> frames_kept() const override;

private:
    struct Device {
        Registers registers;
        DescriptorRing receiving, sending;
    };

    void send(ByteView frame) override;
    void reset();
    void set_up_rings();
    void point_at(Register64 base, const DescriptorRing& ring);

    std::optional<Device> device_;
};
