#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "lib/platform/pci.h"
#include "lib/usb/event_ring.h"
#include "lib/usb/trb_ring.h"
#include "lib/usb/xhci_ports.h"

// One running xHCI host controller. It raises no interrupts: a command or a control transfer is waited for, for up to
// a second, and all other events are kept until the next poll.
class Xhci {
public:
    // A device's slot, and the index of one of its endpoint contexts.
    struct Endpoint {
        int slot, index;

        bool operator==(const Endpoint&) const = default;
    };

    static constexpr int CONTROL_ENDPOINT = 1;
    static constexpr uint16_t BUFFER_BYTES = 4096;

    // Takes the controller from the firmware, resets it and runs it; none if it cannot be used.
    static std::unique_ptr<Xhci> start(PCI::Location device, UsbMemory& pages);

    std::string description() const;
    int context_bytes() const { return layout_.context_bytes; }
    const XhciPorts& ports() const { return ports_; }

    std::optional<int> enable_slot();
    // Also drops the slot's events that nobody has seen yet, which the next device in it would take for its own.
    void disable_slot(int slot);
    bool addressed(int slot, Address device_context, Address input_context);
    bool endpoints_configured(int slot, Address input_context);
    bool context_evaluated(int slot, Address input_context);
    // Makes an endpoint that an error has halted go on at the ring's next free block.
    void restart_endpoint(Endpoint endpoint, const TrbRing& ring);

    // How a control transfer ended. The answer has the length that was asked for, with zeros where the device sent
    // less, and lasts until the next control transfer.
    struct ControlEnd {
        enum class Kind : uint8_t { ANSWERED, REFUSED, SILENT };

        Kind kind;
        ByteView answer;
    };

    // A device that is SILENT let the time go by without a word, as one that has been pulled out does.
    ControlEnd control(int slot, TrbRing& ring, const UsbRequest& request);
    // Answers the block that the report's event will name.
    Address request_report(Endpoint endpoint, TrbRing& ring, const DmaBuffer& report);

    // Hands over the events so far, oldest first. Those that the handler causes wait for the next poll.
    template <typename Handler>
    void poll(Handler&& handle) {
        gather_events();
        for (size_t left = waiting_.size(); left > 0 && !waiting_.empty(); --left) {
            const XhciEvent event = waiting_.front();
            waiting_.pop_front();
            handle(event);
        }
    }

private:
    // What the controller keeps for the life of the system.
    struct Memory {
        DmaBuffer contexts, buffer;
        TrbRing commands;
        EventRing events;
    };

    Xhci(PCI::Location device, const XhciLayout& layout, Memory memory);

    static std::optional<Memory> install_memory(const XhciLayout& layout, UsbMemory& pages);

    void ring_doorbell(Endpoint target) const;
    void set_device_context(int slot, Address context) const;
    std::optional<XhciEvent> command(Trb::Type type, Endpoint target = {}, uint64_t parameter = 0);
    template <typename Test>
    std::optional<XhciEvent> wait_for_event(Test&& awaited);
    void gather_events();

    PCI::Location device_;
    XhciLayout layout_;
    XhciPorts ports_;
    Memory memory_;
    std::deque<XhciEvent> waiting_;
};
