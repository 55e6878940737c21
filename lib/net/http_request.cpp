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
    bool ready = false;
    if (const auto refusal = attempt([&] { ready = make_room(); }))
        return stop(refusal->message());
    if (!ready)
        return;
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

// The system's fetches are bounded each on its own, and take no room. A connection that failed before it had all its
// room goes on without it, to tell why.
bool HttpRequest::make_room() {
    const auto keeping = network_.keeping_of(asker_);
    if (!keeping || (connection_ && (connection_->room_set_aside() >= ANSWER_ROOM || connection_->failed()))) {
        if (!connection_)
            connect({});
        return connection_ != nullptr;
    }
    const auto rooms = keeping->answers();
    if (auto room = AnswerRooms::take(rooms, place_, ANSWER_ROOM)) {
        stop_waiting();
        if (!connection_)
            connect(std::move(*room));
        else
            connection_->widen_room(std::move(*room));
        return connection_ != nullptr;
    }
    if (!waiting_since_)
        waiting_since_ = Port::ticks();
    if (!connection_)
        if (auto first = AnswerRooms::take_if_there(rooms, FIRST_ROOM))
            connect(std::move(first));
    return connection_ != nullptr;
}

void HttpRequest::stop_waiting() {
    place_.leave();
    if (waiting_since_)
        started_at_ += Port::ticks() - *std::exchange(waiting_since_, std::nullopt);
}

void HttpRequest::connect(AnswerRooms::Room room) {
    connection_ = network_.for_asker(
        asker_, [&] { return network_.connect(*lookup_->address(), address_.port, std::move(room)); });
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
