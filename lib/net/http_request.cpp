#include "lib/net/http_request.h"

#include <utility>

#include "lib/base/version.h"
#include "lib/net/network.h"
#include "lib/net/tcp_connection.h"

// One fetch of a program can always have its room set aside, though others keep all that programs may.
static_assert(HttpRequest::ANSWER_ROOM <= Network::STREAM_FLOOR_OF_A_PROGRAM);

HttpRequest::HttpRequest(Network& network, std::string url) : NetOperation(network), started_at_(Port::ticks()) {
    go_to(std::move(url));
}

void HttpRequest::go_to(std::string url) {
    url_ = std::move(url);
    connection_.reset(); // a redirect leaves the old one to close by itself
    if (const auto refusal = attempt([&] { address_ = WebAddress::parse(url_); }))
        return give_up(refusal->message());
    // A redirect is followed in the network's task, for whoever made the request.
    if (const auto refusal = attempt(
            [&] { lookup_ = network_.for_asker(asker_, [&] { return network_.start<DnsLookup>(address_.host); }); }))
        return give_up(refusal->message());
}

Ticks HttpRequest::ticks_taken() const {
    return waiting_since_.value_or(Port::ticks()) - started_at_;
}

void HttpRequest::advance() {
    if (ticks_taken() > PATIENCE_TICKS)
        return stop("the server took too long");
    if (!succeeded(*lookup_))
        return;
    if (!connection_ || connection_->room_set_aside() < ANSWER_ROOM) {
        const bool waits = waits_for_room();
        const size_t room = waits ? FIRST_ROOM : ANSWER_ROOM;
        if (!connection_ && (!waits || keeping_->stream.room_on_floor() >= room))
            if (const auto refusal = attempt([&] { connect(room); }))
                return stop(refusal->message());
        if (!connection_)
            return;
        if (!waits)
            connection_->set_aside_up_to(ANSWER_ROOM);
    }
    // An answer that was whole when the connection failed is the answer: many servers reset right behind it.
    if (connection_->received().size() > LONGEST_ANSWER)
        stop("the answer is too long");
    else if (connection_->remote_finished() || answer_has_ended())
        take_answer();
    else if (connection_->failed())
        stop(address_.host + ": " + connection_->error());
}

// Looked at only when more has arrived, so that an answer in many segments is not read over and over for nothing.
bool HttpRequest::answer_has_ended() {
    const size_t received = connection_->received().size();
    return std::exchange(bytes_looked_at_, received) != received && HttpAnswer::ends_within(connection_->received());
}

// The first that waits goes on once there is room for it; one that came later waits behind it, though there is room.
bool HttpRequest::waits_for_room() {
    const auto keeping = network_.keeping_of(asker_);
    if (!keeping)
        return false;
    const auto& waiting = keeping->fetches_waiting;
    const bool first = waiting.empty() || (place_ && *place_ == *waiting.begin());
    if (keeping->answers_set_aside == 0 || (first && keeping->stream.room_on_floor() >= ANSWER_ROOM)) {
        stop_waiting();
        return false;
    }
    if (!place_) {
        keeping_ = keeping;
        place_ = keeping_->fetches_that_waited++;
        keeping_->fetches_waiting.insert(*place_);
        waiting_since_ = Port::ticks();
    }
    return true;
}

void HttpRequest::stop_waiting() {
    if (place_)
        keeping_->fetches_waiting.erase(*std::exchange(place_, std::nullopt));
    if (waiting_since_)
        started_at_ += Port::ticks() - *std::exchange(waiting_since_, std::nullopt);
}

void HttpRequest::connect(size_t room) {
    connection_ =
        network_.for_asker(asker_, [&] { return network_.connect(*lookup_->address(), address_.port, room); });
    bytes_looked_at_ = 0;
    connection_->write(fmt::format("GET {} HTTP/1.0\r\n"
                                   "Host: {}\r\n"
                                   "User-Agent: Velmar/{}\r\n"
                                   "Accept: */*\r\n"
                                   "Connection: close\r\n"
                                   "\r\n",
                                   address_.path, address_.host, Velmar::VERSION));
}

// The connection keeps nothing more once the answer is taken, whatever the server goes on sending.
void HttpRequest::take_answer() {
    auto answer = HttpAnswer::parse(connection_->received());
    connection_->let_go();
    if (!answer)
        return give_up("the server sent no HTTP answer");
    if (answer->malformed)
        return give_up("the answer was malformed");
    if (answer->cut_short)
        return give_up("the answer was cut short");
    answer_ = std::move(*answer);

    const auto location = answer_.redirect();
    if (!location)
        finish();
    else if (++redirects_ > MOST_REDIRECTS)
        give_up("too many redirects");
    else
        go_to(address_.resolve(*location));
}

void HttpRequest::stop(std::string reason) {
    if (connection_)
        connection_->abort();
    give_up(std::move(reason));
}

void HttpRequest::cancel() {
    if (connection_)
        connection_->abort();
    NetOperation::cancel();
}

// What the connection kept is no longer wanted however the request ended, and room set aside for it is what a sibling
// may be waiting for.
void HttpRequest::release() {
    stop_waiting();
    if (connection_)
        connection_->let_go();
    if (lookup_)
        lookup_->cancel();
}
