#pragma once

#include "lib/net/asker.h"
#include "lib/net/program_keeping.h"
#include "lib/net/wire/packets.h"
#include "lib/platform/hw.h"

class Network;

// The client's side of a TCP connection, which works for whom made it; Network::connect() makes one. It is kept small:
// one fixed timeout, after which everything unconfirmed is sent again, and only segments that continue the stream are
// taken. No segment it sends carries more than the peer said it takes. What a program's connections keep is bounded
// together, and none says it takes more than that leaves, beside its floor: the first segment that arrives, which
// only its program's own bound and floor can refuse it (KeptBytes). One may instead have room set aside for all it will
// keep (AnswerRooms). However it ends, it gives back once what it kept: at once when it is aborted, times out, is let
// go or its program ends, which drop what arrived; once it is let go or dropped after a reset or an ending in order,
// which leave what arrived to be read.
class TcpConnection {
public:
    static constexpr size_t SEGMENT_BYTES = 1460, IN_FLIGHT_BYTES = 4 * SEGMENT_BYTES;
    // The least a peer may ask for, so that it cannot have the data sent a byte or two at a time.
    static constexpr size_t SMALLEST_SEGMENT_BYTES = 64;
    // What a peer that names no size takes (RFC 9293, section 3.7.1).
    static constexpr size_t UNNAMED_SEGMENT_BYTES = 536;
    static constexpr uint16_t WINDOW = 0xFFFF;
    // What arrives is kept whole, so a peer that sends more than this is cut off.
    static constexpr size_t MOST_RECEIVED = 4 << 20;
    static constexpr Ticks RESEND_TICKS = 100;
    static constexpr int TRIES = 6;
    // How long a peer may keep its direction open after our FIN, however much it sends meanwhile, before it is reset;
    // and how long it has to end both directions once the owner has let go.
    static constexpr Ticks LINGER_TICKS = TRIES * RESEND_TICKS;

    // With room, what arrives is kept in it.
    TcpConnection(Network& network, uint16_t local_port, IpAddress remote, uint16_t remote_port,
                  uint32_t first_sequence, AnswerRooms::Room room = {});
    TcpConnection(const TcpConnection&) = delete;
    ~TcpConnection();

    Network& network() const { return network_; }
    uint16_t local_port() const { return local_port_; }
    IpAddress remote() const { return remote_; }
    uint16_t remote_port() const { return remote_port_; }
    uint32_t receive_next() const { return receive_next_; }
    const Asker& asker() const { return asker_; }
    // This, writing, closing and aborting are for its asker alone while it lives (IOError for another program).
    const std::string& received() const;
    const std::string& error() const { return error_; }

    bool is_open() const { return state_ == State::OPEN; }
    bool failed() const { return !error_.empty(); }
    bool remote_finished() const { return remote_finished_; }
    // Nothing more will happen on it.
    bool gone() const { return failed() || (fin_ == Fin::CONFIRMED && remote_finished_); }
    bool serves(uint16_t port, IpAddress address, uint16_t port_there) const;
    // One without flags and data, as it would go out now.
    TcpSegment blank_segment() const;
    // What it says it takes: no more than it may still keep, nor than the card keeps frames for.
    uint16_t window() const;
    // Whether it has room set aside for all it keeps.
    bool has_room_set_aside() const { return static_cast<bool>(room_); }
    size_t room_set_aside() const { return room_.bytes(); }
    // Keeps what arrives in the room from now on, in place of a narrower one that it had, and tells the peer of the
    // wider window. One that had none, has failed or was let go gives it back at once.
    void widen_room(AnswerRooms::Room room);

    void open();
    // IOError after close(), and once it has failed, with why.
    void write(std::string_view text);
    // Ends this direction after the last byte written.
    void close();
    // The owner has all it wants: what arrived is dropped, and what arrives from now on is confirmed but not kept.
    // This direction ends after the last byte written, and the peer is reset unless both have ended within
    // LINGER_TICKS, however slowly it takes what is written and whatever it sends meanwhile.
    void let_go();
    // Drops the connection and what arrived at once, and tells the peer.
    void abort(std::string reason = "given up");
    // The same, with why, once its program has ended, whoever holds it and whether or not it has failed before.
    void end(std::string reason);

    // Runs the timer.
    void step();
    void segment(const TcpSegment& segment);

private:
    enum class State { CLOSED, OPENING, OPEN };
    // How far this side has come with closing its direction.
    enum class Fin { UNWANTED, DUE, SENT, CONFIRMED };
    // Whether the owner still wants what arrives.
    enum class Owner { READING, LET_GO };

    void take_answer_to_syn(const TcpSegment& segment);
    void take_reset(const TcpSegment& segment);
    void take_confirmation(const TcpSegment& segment);
    void take_data(const TcpSegment& segment);
    // How much more it may keep: what is left of the room set aside, or of its floor and its program's bound.
    size_t room_to_keep() const;
    // As much of the payload as it may still keep; how much that was.
    size_t keep(ByteView payload);
    void give_back_kept();
    void drop_received();
    bool lingered_too_long() const;

    void send_syn();
    void send_what_fits();
    void resend();
    void send(uint8_t flags, ByteView payload = {}, ByteView options = {});
    void give_up(std::string reason);

    Network& network_;
    Asker asker_;
    uint16_t local_port_;
    IpAddress remote_;
    uint16_t remote_port_;
    State state_ = State::CLOSED;
    std::string error_;

    uint32_t first_unconfirmed_, send_next_;
    uint32_t furthest_sent_;  // where send_next_ stood before the last going back, if that was further on
    std::string unconfirmed_; // the bytes from first_unconfirmed_ on, sent or not
    Fin fin_ = Fin::UNWANTED;
    size_t remote_window_ = SEGMENT_BYTES, remote_segment_bytes_ = SEGMENT_BYTES;
    Ticks sent_at_ = 0;
    std::optional<Ticks> closed_at_; // when our FIN first went out, or the owner let go if that was earlier
    int tries_ = 0;
    Owner owner_ = Owner::READING;

    uint32_t receive_next_ = 0;
    std::shared_ptr<ProgramKeeping> keeping_;
    AnswerRooms::Room room_;
    size_t counted_ = 0; // what its program's bound counts of received_, beside the room
    std::string received_;
    bool remote_finished_ = false;
};
