#pragma once

#include "lib/base/bytes.h"
#include "lib/net/wire/addresses.h"

// A DNS message (RFC 1035). Whatever its counts and pointers claim, reading it ends and stays inside its bytes.
struct DnsMessage {
    static constexpr size_t HEADER_BYTES = 12;
    static constexpr uint16_t PORT = 53, ANSWER = 0x8000, TRUNCATED = 0x0200, RECURSION_WANTED = 0x0100,
                              ERROR_BITS = 0x000F;
    static constexpr uint16_t ADDRESS_RECORD = 1, ALIAS_RECORD = 5, INTERNET = 1;
    static constexpr int NO_SUCH_NAME = 3;

    struct Record {
        size_t name_at = 0, data_at = 0;
        uint16_t kind = 0, network_class = 0;
        uint32_t lifetime = 0;
        uint16_t length = 0;
        std::optional<IpAddress> address; // if that is what it holds
    };

    uint16_t identifier = 0, flags = 0, question_count = 0, answer_count = 0, authority_count = 0, extra_count = 0;
    ByteView bytes; // all of it: pointers in names count from its start

    static std::optional<DnsMessage> parse(ByteView bytes);
    // Asks for a name's address. Nothing for a name that is empty, has an empty label, holds a blank or a control
    // character, or is too long for the format; one dot at its end is left out.
    static std::optional<ByteVector> question(uint16_t identifier, std::string_view name);

    bool is_answer() const { return flags & ANSWER; }
    // The server had more to say than fits a datagram.
    bool truncated() const { return flags & TRUNCATED; }
    int error() const { return flags & ERROR_BITS; }

    // As far as it can be read, printable, and cut after about 100 characters; "." for the root.
    std::string name_at(size_t offset) const;
    size_t after_name(size_t offset) const;
    // The name there in a form in which two names are equal when they are the same name: each label behind its
    // length, letters in lower case, read through its pointers. None unless it can be read to its end: within the
    // message, through labels and pointers that are sound.
    std::optional<std::string> comparable_name(size_t offset) const;

    std::string asked_name() const { return name_at(HEADER_BYTES); }
    // 0 if the question is cut off.
    uint16_t asked_kind() const;
    // Up to the first that does not fit or whose name does not end: fewer than answer_count when the message is cut
    // short.
    std::vector<Record> answers() const;
    std::optional<IpAddress> first_address() const;
    // The address of the name asked: the first record of class IN of that name that is an address or an alias, and
    // for an alias the same of the name it leads to, wherever that record is among the answers. A record of any
    // other name or class says nothing of it, whatever its place.
    std::optional<IpAddress> address_asked_for() const;
    // Whether this holds the one question of the query, and nothing else up to its answers. Names are the same
    // whatever the case of their letters.
    bool asks_as(const DnsMessage& query) const;
};
