#pragma once

#include "lib/net/cards/descriptor_ring.h"
#include "lib/net/cards/network_card.h"

// Realtek's gigabit cards RTL8169, 8168 and 8111. A bit in each descriptor says whether the card or the driver owns it.
class Rtl8169 : public NetworkCard {
public:
    // Finds such a card and brings it up.
    static std::unique_ptr<NetworkCard> probe();

    Rtl8169(Registers registers, DescriptorRing receiving, DescriptorRing sending);

    std::string_view name() const override { return "RTL8111/8168 (untested)"; }
    bool present() const override { return true; }
    ByteVector receive() override;

private:
    void send(ByteView frame) override;
    void reset();
    void set_up_rings();
    void point_at(Register64 base, const DescriptorRing& ring);

    Registers registers_;
    DescriptorRing receiving_, sending_;
};
