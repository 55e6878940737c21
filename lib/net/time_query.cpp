#include "lib/net/time_query.h"

#include <cstdlib>

#include "lib/net/network.h"
#include "lib/net/unix_time.h"
#include "lib/net/wire/ntp_message.h"

const char* const TimeQuery::USUAL_SERVER = TIME_SERVER;

TimeQuery::TimeQuery(Network& network, std::string server)
    : NetOperation(network),
      lookup_(network.start<DnsLookup>(std::move(server))),
      socket_(network.open_udp(network.next_port())) {
    socket_->keep_only([this](const UdpDatagram& datagram) { return could_answer(datagram); });
}

void TimeQuery::advance() {
    if (!succeeded(*lookup_))
        return;
    if (!asked_at_) {
        asked_at_ = Port::ticks();
        socket_->send_to(*lookup_->address(), NtpMessage::PORT, NtpMessage{}.encode());
    }
    while (socket_->waiting() && !done())
        take(*socket_->take());
    if (Port::ticks() - *asked_at_ > PATIENCE_TICKS)
        give_up(lookup_->name() + " did not answer");
}

// Only once asked, from the server asked, in the server's mode, and with a time: one that does not know it sends 0.
bool TimeQuery::could_answer(const UdpDatagram& datagram) const {
    const auto message = NtpMessage::parse(datagram.payload);
    return asked_at_ && datagram.comes_from(*lookup_->address(), NtpMessage::PORT) && message &&
           message->mode() == NtpMessage::SERVER && message->sent_seconds != 0;
}

void TimeQuery::take(const UdpDatagram& datagram) {
    if (!could_answer(datagram))
        return;
    const NtpMessage message = *NtpMessage::parse(datagram.payload);
    seconds_ = message.unix_seconds();
    clock_ahead_ = UnixTime::of_hardware_clock() - seconds_;
    say(fmt::format("{} ({}) says it is {} UTC", lookup_->name(), IPv4::text(datagram.source),
                    UnixTime::text(seconds_)));
    say(clock_comparison());
    finish();
}

std::string TimeQuery::clock_comparison() const {
    if (clock_ahead_ == 0)
        return "The hardware clock agrees to the second.";
    return fmt::format("The hardware clock is {} s {}.", std::abs(clock_ahead_), clock_ahead_ > 0 ? "ahead" : "behind");
}

void TimeQuery::release() {
    lookup_->cancel();
    socket_->close();
}
