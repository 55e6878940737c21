#pragma once

#include "lib/net/capture/packet_dissector.h"

// What a frame is for, in one line of plain words, and the phrases that the detail lines share with it.
namespace PacketSummary {

constexpr size_t LONGEST_LINE = 100;

std::string of(const PacketDissector& frame);

// "49152 → 80"
std::string ports(const PacketDissector& frame);
std::string icmp_kind(int type);
std::string flag_names(uint8_t flags);
std::string dns_record_kind(int kind);
std::string dns_question(const DnsMessage& dns);
// One printable character for each byte before the first line break, and at most LONGEST_LINE.
std::string first_line(ByteView text);

} // namespace PacketSummary
