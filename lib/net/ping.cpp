#include "lib/net/ping.h"

#include "lib/net/network.h"

Ping::Ping(Network& network, std::string host, uint16_t count)
    : NetOperation(network), lookup_(network.start<DnsLookup>(std::move(host))), count_(count) {}

Ping::~Ping() {
    network_.unwatch_echoes(*this);
}

void Ping::advance() {
    if (!succeeded(*lookup_))
        return;
    if (requests_.empty())
        begin();
    if (sent() < count_ && (requests_.empty() || since_last_request() >= INTERVAL_TICKS)) {
        requests_.push_back({Port::ticks()});
        network_.send_echo(*lookup_->address(), identifier_, sent() - 1);
    }
    if (sent() == count_ && (answers_ == count_ || since_last_request() > PATIENCE_TICKS))
        stop_with_summary();
}

void Ping::begin() {
    identifier_ = network_.watch_echoes(shared_from_this());
    say(fmt::format("PING {} ({})", lookup_->name(), IPv4::text(*lookup_->address())));
}

void Ping::answered(IpAddress source, uint16_t identifier, uint16_t sequence) {
    if (source != address() || identifier != identifier_ || sequence >= sent() || requests_[sequence].answered)
        return;
    requests_[sequence].answered = true;
    ++answers_;
    const Ticks took = Port::ticks() - requests_[sequence].sent_at;
    const std::string time = took == 0 ? "under 10 ms" : fmt::format("{} ms", took * MILLIS_PER_TICK);
    say(fmt::format("answer from {}: seq={} time={}", IPv4::text(*lookup_->address()), sequence, time));
}

void Ping::cancel() {
    if (!done() && sent() > 0)
        stop_with_summary();
    NetOperation::cancel();
}

void Ping::stop_with_summary() {
    say(fmt::format("{} sent, {} answered", sent(), answers_));
    finish();
}

void Ping::release() {
    lookup_->cancel();
    network_.unwatch_echoes(*this);
}
