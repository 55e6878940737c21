#include "lib/net/tcp_connection.h"

#include <algorithm>
#include <utility>

#include "lib/net/network.h"
#include "lib/platform/port.h"

namespace {

constexpr uint8_t FIN = TcpSegment::FIN, SYN = TcpSegment::SYN, RST = TcpSegment::RST, PUSH = TcpSegment::PUSH,
                  ACK = TcpSegment::ACK;
constexpr uint8_t SEGMENT_SIZE = 2, SEGMENT_SIZE_LENGTH = 4, OPTIONS_END = 0, NO_OPERATION = 1;
constexpr uint8_t SEGMENT_OPTION[] = {SEGMENT_SIZE, SEGMENT_SIZE_LENGTH, TcpConnection::SEGMENT_BYTES >> 8,
                                      TcpConnection::SEGMENT_BYTES & 0xFF};

// How far one sequence number lies ahead of another, on numbers that wrap around.
int32_t ahead(uint32_t first, uint32_t second) {
    return static_cast<int32_t>(first - second);
}

// The most data bytes a segment may carry as the options of a SYN say; nothing without a sound option to say so.
std::optional<size_t> segment_bytes_in(ByteView options) {
    while (!options.empty() && options[0] != OPTIONS_END) {
        if (options[0] == NO_OPERATION) {
            options = options.subspan(1);
            continue;
        }
        if (options.size() < 2 || options[1] < 2 || options[1] > options.size())
            return std::nullopt;
        if (options[0] == SEGMENT_SIZE && options[1] == SEGMENT_SIZE_LENGTH)
            return size_t{options[2]} << 8 | options[3];
        options = options.subspan(options[1]);
    }
    return std::nullopt;
}

} // namespace

TcpConnection::TcpConnection(Network& network, uint16_t local_port, IpAddress remote, uint16_t remote_port,
                             uint32_t first_sequence, AnswerRooms::Room room)
    : network_(network),
      asker_(network.asker()),
      local_port_(local_port),
      remote_(remote),
      remote_port_(remote_port),
      first_unconfirmed_(first_sequence),
      send_next_(first_unconfirmed_),
      furthest_sent_(send_next_),
      keeping_(network.keeping_of(asker_)),
      room_(std::move(room)) {
    network_.enter(*this);
}

TcpConnection::~TcpConnection() {
    network_.leave(*this);
    give_back_kept();
}

bool TcpConnection::serves(uint16_t port, IpAddress address, uint16_t port_there) const {
    return port == local_port_ && address == remote_ && port_there == remote_port_;
}

TcpSegment TcpConnection::blank_segment() const {
    return {.source_port = local_port_,
            .destination_port = remote_port_,
            .sequence = send_next_,
            .confirmed = receive_next_,
            .window = window()};
}

// A peer may send all of the window at once, and it all arrives between two polls: a card that keeps only so many
// frames loses the rest, and each one lost costs the peer a timeout. A peer's segments are as long as the shorter of
// the two sizes that the ends asked for, so the window holds no more of those than the card keeps.
uint16_t TcpConnection::window() const {
    size_t window = WINDOW;
    if (const auto frames = network_.frames_kept())
        window = std::min(window, *frames * remote_segment_bytes_);
    if (owner_ == Owner::READING)
        window = std::min(window, room_to_keep());
    return static_cast<uint16_t>(window);
}

// The floor is the first segment's worth of what arrives.
size_t TcpConnection::room_to_keep() const {
    if (!keeping_)
        return MOST_RECEIVED;
    if (room_)
        return room_.bytes() - std::min(room_.bytes(), received_.size());
    const KeptBytes& kept = keeping_->stream;
    const size_t on_floor = std::min(SEGMENT_BYTES - std::min(SEGMENT_BYTES, received_.size()), kept.floor_room());
    return on_floor + std::min(kept.room(), kept.own_room() - on_floor);
}

void TcpConnection::widen_room(AnswerRooms::Room room) {
    if (!room_ || owner_ != Owner::READING || failed() || room.bytes() <= room_.bytes())
        return;
    room_ = std::move(room);
    if (state_ == State::OPEN)
        send(ACK);
}

void TcpConnection::open() {
    state_ = State::OPENING;
    send_syn();
}

const std::string& TcpConnection::received() const {
    network_.refuse_unless_reachable(asker_, local_port_);
    return received_;
}

void TcpConnection::write(std::string_view text) {
    network_.refuse_unless_reachable(asker_, local_port_);
    if (failed())
        throw Error("IOError", fmt::format("the connection has failed: {}", error_));
    if (fin_ != Fin::UNWANTED)
        throw Error("IOError", "the connection is closed");
    unconfirmed_ += text;
    send_what_fits();
}

void TcpConnection::close() {
    network_.refuse_unless_reachable(asker_, local_port_);
    if (fin_ == Fin::UNWANTED)
        fin_ = Fin::DUE;
    send_what_fits();
}

void TcpConnection::let_go() {
    if (std::exchange(owner_, Owner::LET_GO) == Owner::LET_GO)
        return;
    drop_received();
    if (!closed_at_)
        closed_at_ = Port::ticks();
    close();
}

// Failed before the reset goes out, so that a reset that cannot be sent leaves it failed all the same.
void TcpConnection::abort(std::string reason) {
    network_.refuse_unless_reachable(asker_, local_port_);
    end(std::move(reason));
}

// What arrived is dropped first, so that a reset that cannot be sent leaves nothing kept all the same.
void TcpConnection::end(std::string reason) {
    drop_received();
    if (failed())
        return;
    const bool was_closed = state_ == State::CLOSED;
    give_up(std::move(reason));
    if (!was_closed)
        send(RST | ACK);
}

void TcpConnection::step() {
    if (lingered_too_long())
        return abort("the peer did not close");
    const bool waiting = state_ == State::OPENING || (is_open() && (!unconfirmed_.empty() || fin_ == Fin::SENT));
    if (!waiting || Port::ticks() - sent_at_ < RESEND_TICKS)
        return;
    if (++tries_ < TRIES)
        return is_open() ? resend() : send_syn();
    // A peer that still holds the connection is told; one that never answered the SYN holds nothing to tell of.
    if (is_open())
        abort("the connection timed out");
    else
        give_up("no answer");
}

void TcpConnection::segment(const TcpSegment& segment) {
    if (state_ == State::OPENING)
        return take_answer_to_syn(segment);
    if (!is_open())
        return;
    if (segment.has(RST))
        return take_reset(segment);
    if (segment.has(ACK))
        take_confirmation(segment);
    take_data(segment);
    send_what_fits();
}

// Only the peer that saw the SYN can confirm it, so nobody else can accept the connection or refuse it.
void TcpConnection::take_answer_to_syn(const TcpSegment& segment) {
    if (!segment.has(ACK) || segment.confirmed != first_unconfirmed_ + 1)
        return;
    if (segment.has(RST))
        return give_up("connection refused");
    if (!segment.has(SYN))
        return;
    receive_next_ = segment.sequence + 1;
    first_unconfirmed_ = send_next_ = furthest_sent_ = segment.confirmed;
    remote_window_ = segment.window;
    remote_segment_bytes_ = std::clamp(segment_bytes_in(segment.options).value_or(UNNAMED_SEGMENT_BYTES),
                                       SMALLEST_SEGMENT_BYTES, SEGMENT_BYTES);
    state_ = State::OPEN;
    tries_ = 0;
    send(ACK);
    send_what_fits();
}

// Only a reset at the very next number ends the connection (RFC 5961, section 3): one elsewhere in the window may be
// a stranger's guess, and is answered with an acknowledgement of where the stream stands, to which a peer that has
// truly lost the connection answers with a reset at that number. What a reset carries was sent before it, and may be
// the end of an answer.
void TcpConnection::take_reset(const TcpSegment& segment) {
    const int32_t distance = ahead(segment.sequence, receive_next_);
    if (distance < 0 || distance >= WINDOW)
        return;
    if (distance != 0)
        return send(ACK);
    if (!remote_finished_ && owner_ == Owner::READING && received_.size() + segment.payload.size() <= MOST_RECEIVED)
        receive_next_ += keep(segment.payload);
    give_up("connection reset");
}

// Only an acknowledgement of what was sent and is not yet confirmed speaks for the peer (RFC 9293, section 3.10.7.4):
// one behind it is old, and one beyond all that was ever sent a stranger's guess, which with a window of none would
// hold back all that is written. One of what went out before the last going back still tells the window.
void TcpConnection::take_confirmation(const TcpSegment& segment) {
    const int32_t newly = ahead(segment.confirmed, first_unconfirmed_);
    if (newly < 0 || newly > ahead(furthest_sent_, first_unconfirmed_))
        return;
    remote_window_ = segment.window;
    if (newly == 0 || newly > ahead(send_next_, first_unconfirmed_))
        return;
    if (fin_ == Fin::SENT && segment.confirmed == send_next_)
        fin_ = Fin::CONFIRMED;
    unconfirmed_.erase(0, newly);
    first_unconfirmed_ = segment.confirmed;
    tries_ = 0;
    sent_at_ = Port::ticks();
}

void TcpConnection::take_data(const TcpSegment& segment) {
    if (segment.payload.empty() && !segment.has(FIN))
        return;
    if (segment.sequence == receive_next_ && !remote_finished_) {
        if (owner_ == Owner::READING && received_.size() + segment.payload.size() > MOST_RECEIVED)
            return abort("too much data");
        const size_t taken = owner_ == Owner::READING ? keep(segment.payload) : segment.payload.size();
        remote_finished_ = segment.has(FIN) && taken == segment.payload.size();
        receive_next_ += taken + (remote_finished_ ? 1 : 0);
    }
    send(ACK); // Taken or not, this tells the peer where the stream stands.
}

// A peer may send what an earlier window allowed, though other connections of the program have kept more since. What
// the bound of all programs has no room for is kept on the floor.
size_t TcpConnection::keep(ByteView payload) {
    const size_t taken = keeping_ ? std::min(payload.size(), room_to_keep()) : payload.size();
    if (keeping_ && !room_) {
        const size_t beyond_floor = std::min(taken, keeping_->stream.room());
        counted_ += keeping_->stream.keep(beyond_floor) ? beyond_floor : 0;
        counted_ += keeping_->stream.keep_on_floor(taken - beyond_floor) ? taken - beyond_floor : 0;
    }
    received_ += Bytes::as_text(payload.first(taken));
    return taken;
}

// Once: what was given back is counted no more.
void TcpConnection::give_back_kept() {
    room_.let_go();
    if (keeping_)
        keeping_->stream.give_back(std::exchange(counted_, 0));
}

void TcpConnection::drop_received() {
    give_back_kept();
    std::string().swap(received_);
}

// A peer that takes what is written a byte at a time keeps our FIN from going out, and each byte it takes keeps the
// connection from timing out: once let go, the linger is the longest it has.
bool TcpConnection::lingered_too_long() const {
    const bool lingering = owner_ == Owner::LET_GO ? !gone() : fin_ == Fin::CONFIRMED && !remote_finished_;
    return lingering && closed_at_ && Port::ticks() - *closed_at_ >= LINGER_TICKS;
}

void TcpConnection::send_syn() {
    sent_at_ = Port::ticks();
    send(SYN, {}, SEGMENT_OPTION);
}

void TcpConnection::send_what_fits() {
    if (!is_open())
        return;
    const size_t limit = std::min({unconfirmed_.size(), remote_window_, IN_FLIGHT_BYTES});
    size_t sent = ahead(send_next_, first_unconfirmed_);
    while (sent < limit) {
        const size_t count = std::min(limit - sent, remote_segment_bytes_);
        send(ACK | PUSH, Bytes::of(unconfirmed_).subspan(sent, count));
        send_next_ += count;
        furthest_sent_ = ahead(send_next_, furthest_sent_) > 0 ? send_next_ : furthest_sent_;
        sent += count;
        sent_at_ = Port::ticks();
    }
    if (fin_ == Fin::DUE && sent == unconfirmed_.size()) {
        send(FIN | ACK);
        ++send_next_;
        furthest_sent_ = ahead(send_next_, furthest_sent_) > 0 ? send_next_ : furthest_sent_;
        fin_ = Fin::SENT;
        sent_at_ = Port::ticks();
        if (!closed_at_)
            closed_at_ = sent_at_;
    }
}

void TcpConnection::resend() {
    send_next_ = first_unconfirmed_;
    if (fin_ == Fin::SENT)
        fin_ = Fin::DUE;
    sent_at_ = Port::ticks();
    send_what_fits();
}

void TcpConnection::send(uint8_t flags, ByteView payload, ByteView options) {
    TcpSegment segment = blank_segment();
    segment.flags = flags;
    segment.options = options;
    segment.payload = payload;
    network_.send_tcp(remote_, segment);
}

void TcpConnection::give_up(std::string reason) {
    error_ = std::move(reason);
    state_ = State::CLOSED;
}
