#pragma once

#include "lib/net/dns_lookup.h"

// Asks a time server once for the time and compares the hardware clock with it. It sets no clock. Its socket keeps
// only what could be the answer, so that strangers' datagrams cannot crowd the answer out of its queue. The question
// carries nothing of ours that an answer must echo, so one forged from the server's address is believed.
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

    bool could_answer(const UdpDatagram& datagram) const;
    void take(const UdpDatagram& datagram);
    std::string clock_comparison() const;

    std::shared_ptr<DnsLookup> lookup_;
    std::shared_ptr<UdpSocket> socket_;
    std::optional<Ticks> asked_at_;
    int64_t seconds_ = 0, clock_ahead_ = 0;
};
