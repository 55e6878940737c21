#pragma once

#include "lib/net/dns_lookup.h"

// Asks a time server once for the time and compares the hardware clock with it. It sets no clock.
class TimeQuery : public NetOperation {
public:
    static constexpr Ticks PATIENCE_TICKS = 300;
    // A build setting.
    static const char* const USUAL_SERVER;

    TimeQuery(Network& network, std::string server);

    // The server's time since 1970, and how far the hardware clock is ahead of it. Both are 0 without an answer.
    int64_t seconds() const { return seconds_; }
    int64_t clock_ahead() const { return clock_ahead_; }

private:
    void advance() override;
    void release() override;

    void take(const UdpDatagram& datagram);
    std::string clock_comparison() const;

    std::shared_ptr<DnsLookup> lookup_;
    std::shared_ptr<UdpSocket> socket_;
    std::optional<Ticks> asked_at_;
    int64_t seconds_ = 0, clock_ahead_ = 0;
};
