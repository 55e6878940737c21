/*
 * Reads and writes an NTP message through one list of its fields, which keeps both in the same
 * order; bytes behind the fields are ignored.
 */
#include "lib/net/wire/ntp_message.h"

#include "lib/net/wire/net_bytes.h"

namespace {

auto layout(NtpMessage& message) {
    return std::tie(message.version_and_mode, message.stratum, message.unused, message.sent_seconds,
                    message.sent_fraction);
}

} // namespace

std::optional<NtpMessage> NtpMessage::parse(ByteView bytes) {
    NtpMessage message;
    return NetBytes::unpack(bytes, layout(message)) ? std::optional(message) : std::nullopt;
}

ByteVector NtpMessage::encode() const {
    // A copy, because layout() binds references that are not const.
    NtpMessage message = *this;
    return NetBytes::pack(layout(message));
}
