#pragma once

#include "lib/net/dns_lookup.h"

// Sends a host some echo requests, one a second, and tells of every answer. Getting none is not a failure.
class Ping : public NetOperation, public std::enable_shared_from_this<Ping> {
public:
    static constexpr Ticks INTERVAL_TICKS = 100, PATIENCE_TICKS = 200;

    Ping(Network& network, std::string host, uint16_t count);
    // One that a program watched and dropped before it ended gives its identifier back too.
    ~Ping() override;

    int sent() const { return static_cast<int>(requests_.size()); }
    int answers() const { return answers_; }
    // What its requests carry, drawn when the first is sent, so that no other ping's answers count as its own.
    uint16_t identifier() const { return identifier_; }

    // An echo reply has arrived, for this ping or another. Only the host pinged can answer it: another's reply with the
    // same numbers is no answer, whoever sends it.
    void answered(IpAddress source, uint16_t identifier, uint16_t sequence);
    // The host's address, once it is known.
    std::optional<IpAddress> address() const { return lookup_->address(); }
    // Once a request is out, it ends with its summary rather than an error.
    void cancel() override;

private:
    struct Request {
        Ticks sent_at;
        bool answered = false;
    };

    void advance() override;
    void release() override;

    void begin();
    void stop_with_summary();
    Ticks since_last_request() const { return Port::ticks() - requests_.back().sent_at; }

    std::shared_ptr<DnsLookup> lookup_;
    int count_;
    uint16_t identifier_ = 0;
    std::vector<Request> requests_; // by sequence number
    int answers_ = 0;
};
