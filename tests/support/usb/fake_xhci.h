#pragma once

#include <map>

#include "tests/support/machine/fake_machine.h"
#include "tests/support/usb/fake_usb_device.h"

// An xHCI controller with what emulators lack: firmware that owns it, scratchpad pages, 64-byte contexts, ports without
// power and transaction translators. Of its four ports the last is a USB 3 one. It works at the doorbell, at once.
class FakeXhci : public FakeRam {
public:
    static constexpr Address BASE = 0xFE000000;
    static constexpr uint32_t OPERATIONAL = 0x40, RUNTIME = 0x1000, DOORBELLS = 0x2000, LEGACY = 0x8000;
    static constexpr int PORTS = 4, SLOTS = 16, SCRATCHPAD_PAGES = 34;

    explicit FakeXhci(FakeMachine& machine);

    uint32_t read(uint64_t offset, int size) override;
    void write(uint64_t offset, int size, uint32_t value) override;
    uint32_t& word(uint32_t offset) { return reinterpret_cast<uint32_t&>(bytes.at(offset)); }

    // No device empties the port.
    void plug(int port, FakeUsbDevice::Handle device);
    // Gives every endpoint that has asked for a report the next one that its device has.
    void deliver_reports();
    void post_event(uint64_t parameter, uint32_t status, uint32_t control);

    const Address* device_contexts() { return reinterpret_cast<Address*>(word(OPERATIONAL + 0x30)); }
    int slots_in_use() const { return static_cast<int>(slots_.size()); }

    PCI::Location location;
    bool firmware_lets_go = true;
    int accesses = 0;

private:
    struct Block {
        uint64_t parameter;
        uint32_t status, control;

        int type() const { return control >> 10 & 0x3F; }
    };

    // The consumer's side of a ring: the next block's address with the cycle state in bit 0.
    struct Ring {
        uint64_t dequeue = 0;
        bool halted = false;

        const Block* take();
    };

    struct Slot {
        FakeUsbDevice::Handle device;
        std::map<int, Ring> rings;
        // The status block of a request that the device is slow to answer.
        const Block* overdue = nullptr;
    };

    uint32_t port_status(int index) const;
    void write_port(int index, uint32_t value);
    void run_commands();
    int execute(const Block& command, int& slot);
    int take_contexts(int slot, const uint32_t* input);
    FakeUsbDevice::Handle device_at(const uint32_t* slot_context) const;
    void run_control(int slot);
    void post_transfer(int slot, int endpoint, const Block* block, int code, uint32_t bytes_left = 0);

    std::array<FakeUsbDevice::Port, PORTS> ports_;
    std::map<int, Slot> slots_;
    Ring commands_;
    int events_posted_ = 0;
};
