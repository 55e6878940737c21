#pragma once

#include "lib/net/answer_rooms.h"
#include "lib/net/dns_lookup.h"
#include "lib/net/http_answer.h"
#include "lib/net/web_address.h"

class TcpConnection;

// Fetches one web page with an HTTP/1.0 GET, following redirects. The answer is taken as soon as it is whole: where
// its length or its last chunk says, or where the server closes the connection. A reset that comes when it is whole
// does not undo it. Any status is a success: the owner looks at it. Once the answer is taken its connection keeps
// nothing more, and a server that has not ended it within the linger is reset.
//
// A program's fetch keeps its answer in room set aside for the longest, which it takes, or waits for, as its program's
// AnswerRooms say; the time it waits does not count against its patience. Meanwhile it connects with a segment's room,
// so that an answer that fits in it is taken at once and waits behind no slow sibling.
class HttpRequest : public NetOperation {
public:
    static constexpr Ticks PATIENCE_TICKS = 2000;
    static constexpr size_t LONGEST_ANSWER = 1 << 20;
    static constexpr int MOST_REDIRECTS = 4;
    // What a fetch sets aside for its answer: enough to tell that it is too long.
    static constexpr size_t ANSWER_ROOM = LONGEST_ANSWER + 1;
    // What one that waits for that room sets aside meanwhile: an answer that fits needs wait for nothing.
    static constexpr size_t FIRST_ROOM = 1460; // a full segment

    // It has failed already if the address is refused.
    HttpRequest(Network& network, std::string url);

    // Also once it is done, its connection is reset, unless that has failed.
    void cancel() override;

    // The address given, or where the last redirect led.
    const std::string& url() const { return url_; }
    int status() const { return answer_.status; }
    const std::map<std::string, std::string>& headers() const { return answer_.headers; }
    const std::string& body() const { return answer_.body; }

private:
    void advance() override;
    void release() override;

    // Time waited for room is not counted.
    Ticks ticks_taken() const;
    void go_to(std::string url);
    // Whether it has a connection to go on with, with all the room for its answer once that is its turn. IOError when
    // no port is free.
    bool make_room();
    void stop_waiting();
    void connect(AnswerRooms::Room room);
    bool answer_has_ended();
    void take_answer();
    void stop(std::string reason);

    Ticks started_at_;
    std::optional<Ticks> waiting_since_;
    AnswerRooms::Place place_; // among the fetches of the program that wait for room
    int redirects_ = 0;
    std::string url_;
    WebAddress address_;
    std::shared_ptr<DnsLookup> lookup_;
    std::shared_ptr<TcpConnection> connection_; // made for the current address
    size_t bytes_looked_at_ = 0;
    HttpAnswer answer_;
};
