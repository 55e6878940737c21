#pragma once

#include "lib/net/packet_capture.h"

// A captured frame explained layer by layer in plain words, with its checksums checked, and its bytes in hexadecimal.
namespace PacketDetail {

// The characters at the start of every line that hold the layer's name, or in a hex dump the offset.
constexpr int LABEL = 10, OFFSET_COLUMN = 6;

std::vector<std::string> lines(const CapturedFrame& frame);
std::vector<std::string> hex_dump(ByteView bytes);

} // namespace PacketDetail
