#pragma once

#include <array>

#include "lib/base/bytes.h"

// An NTP message (RFC 5905), of which only the time it was sent matters here. As it is made, it is a client's question.
struct NtpMessage {
    static constexpr uint16_t PORT = 123;
    static constexpr int CLIENT = 3, SERVER = 4;
    static constexpr int64_t FROM_1900_TO_1970 = 2'208'988'800;

    uint8_t version_and_mode = 4 << 3 | CLIENT, stratum = 0;
    std::array<uint8_t, 38> unused{};
    uint32_t sent_seconds = 0, sent_fraction = 0; // since 1900

    static std::optional<NtpMessage> parse(ByteView bytes);
    ByteVector encode() const;

    int version() const { return version_and_mode >> 3 & 7; }
    int mode() const { return version_and_mode & 7; }
    // Seconds since 1970. The field wraps in 2036, and so does this difference, which keeps it right until 2106.
    uint32_t unix_seconds() const { return static_cast<uint32_t>(sent_seconds - FROM_1900_TO_1970); }
};
