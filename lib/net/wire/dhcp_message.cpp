#include "lib/net/wire/dhcp_message.h"

#include "lib/net/wire/net_bytes.h"

namespace {

using Code = DhcpMessage::Code;

// Old relays drop anything shorter than a BOOTP message.
constexpr size_t SHORTEST_MESSAGE = 300;

auto layout(DhcpMessage& message) {
    return std::tie(message.operation, message.hardware_type, message.hardware_length, message.relays,
                    message.transaction, message.seconds, message.flags, message.client_address, message.your_address,
                    message.next_server, message.relay, message.client_mac, message.unused, message.magic);
}

std::vector<DhcpMessage::Option> read_options(ByteView rest) {
    std::vector<DhcpMessage::Option> options;
    while (rest.size() >= 2 && Code{rest[0]} != Code::END) {
        if (Code{rest[0]} == Code::PAD) {
            rest = rest.subspan(1);
            continue;
        }
        if (!Bytes::holds(rest, 2, rest[1]))
            break;
        const ByteView data = rest.subspan(2, rest[1]);
        options.push_back({Code{rest[0]}, {data.begin(), data.end()}});
        rest = rest.subspan(2 + data.size());
    }
    return options;
}

} // namespace

std::optional<DhcpMessage> DhcpMessage::parse(ByteView bytes) {
    DhcpMessage message;
    const auto rest = NetBytes::unpack(bytes, layout(message));
    if (!rest)
        return std::nullopt;
    message.options = read_options(*rest);
    return message;
}

ByteVector DhcpMessage::encode() const {
    DhcpMessage message = *this;
    ByteVector bytes = NetBytes::pack(layout(message));
    for (const Option& option : options) {
        bytes.push_back(static_cast<uint8_t>(option.code));
        bytes.push_back(option.data.size());
        NetBytes::push(bytes, option.data);
    }
    bytes.push_back(static_cast<uint8_t>(Code::END));
    bytes.resize(std::max(bytes.size(), SHORTEST_MESSAGE));
    return bytes;
}

void DhcpMessage::add(Code code, IpAddress address) {
    options.push_back({code, NetBytes::pack(std::tie(address))});
}
