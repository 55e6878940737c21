#pragma once

#include "lib/base/bytes.h"
#include "lib/net/wire/addresses.h"

// A DHCP message (RFC 2131) with its options (RFC 2132).
struct DhcpMessage {
    static constexpr uint16_t SERVER_PORT = 67, CLIENT_PORT = 68, BROADCAST_ANSWER = 0x8000;
    static constexpr uint8_t REQUEST = 1, REPLY = 2;
    static constexpr uint32_t MAGIC = 0x63825363;

    enum class Kind : uint8_t { DISCOVER = 1, OFFER = 2, ASK = 3, CONFIRM = 5, REFUSE = 6, RELEASE = 7 };
    enum class Code : uint8_t {
        PAD = 0,
        NETMASK = 1,
        GATEWAY = 3,
        DNS = 6,
        WANTED_ADDRESS = 50,
        LEASE_SECONDS = 51,
        KIND = 53,
        SERVER = 54,
        WANTED_OPTIONS = 55,
        END = 255,
    };

    struct Option {
        Code code;
        ByteVector data;
    };

    uint8_t operation = REQUEST, hardware_type = 1, hardware_length = sizeof(MacAddress), relays = 0;
    uint32_t transaction = 0;
    uint16_t seconds = 0, flags = 0;
    IpAddress client_address = 0, your_address = 0, next_server = 0, relay = 0;
    MacAddress client_mac{};
    std::array<uint8_t, 202> unused{}; // room for a longer card address, a server's name and a boot file's
    uint32_t magic = MAGIC;
    std::vector<Option> options; // up to the first that does not fit

    static std::optional<DhcpMessage> parse(ByteView bytes);
    ByteVector encode() const;

    void add(Code code, IpAddress address);
};
