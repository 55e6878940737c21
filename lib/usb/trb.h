#pragma once

#include <cstdint>

#include "lib/platform/registers.h"

// A transfer request block: the 16 bytes in which an xHCI controller is given all its work and reports all its events.
struct Trb {
    enum class Type : uint8_t {
        NORMAL = 1,
        SETUP_STAGE = 2,
        DATA_STAGE = 3,
        STATUS_STAGE = 4,
        LINK = 6,
        ENABLE_SLOT = 9,
        DISABLE_SLOT = 10,
        ADDRESS_DEVICE = 11,
        CONFIGURE_ENDPOINT = 12,
        EVALUATE_CONTEXT = 13,
        RESET_ENDPOINT = 14,
        SET_DEQUEUE = 16,
        TRANSFER = 32,
        COMMAND_DONE = 33,
        PORT_CHANGE = 34,
    };

    static constexpr uint32_t BYTES = 16;
    static constexpr Register64 PARAMETER{0};
    static constexpr Register32 STATUS{8}, CONTROL{12};
    // The bit of the control word that says whose turn it is. Its meaning flips with every lap of a ring.
    static constexpr uint32_t CYCLE = 1;
    static constexpr int TYPE_SHIFT = 10, ENDPOINT_SHIFT = 16, SLOT_SHIFT = 24;

    uint32_t control() const { return static_cast<uint32_t>(type) << TYPE_SHIFT | flags; }

    Type type;
    uint64_t parameter = 0;
    uint32_t status = 0;
    // The rest of the control word.
    uint32_t flags = 0;
};

// A block from the event ring: a command or a transfer has ended, or a port has changed.
class XhciEvent {
public:
    XhciEvent(uint64_t parameter, uint32_t status, uint32_t control)
        : parameter_(parameter), status_(status), control_(control) {}

    Trb::Type type() const { return static_cast<Trb::Type>(control_ >> Trb::TYPE_SHIFT & 0x3F); }
    bool ok() const { return code() == SUCCESS || code() == SHORT_PACKET; }
    int slot() const { return static_cast<int>(control_ >> Trb::SLOT_SHIFT); }
    int endpoint() const { return static_cast<int>(control_ >> Trb::ENDPOINT_SHIFT & 0x1F); }
    // The block that the event is about.
    Address pointer() const { return parameter_; }
    // How much shorter than asked a transfer was.
    int bytes_left() const { return static_cast<int>(status_ & 0xFFFFFF); }
    int port() const { return static_cast<int>(parameter_ >> 24 & 0xFF); }

private:
    static constexpr uint32_t SUCCESS = 1, SHORT_PACKET = 13;

    uint32_t code() const { return status_ >> 24; }

    uint64_t parameter_;
    uint32_t status_, control_;
};
