#pragma once

#include "lib/base/bytes.h"
#include "lib/base/fnv1a.h"

// The engine's rules in a fixed text. Two engines whose fingerprints agree give the same hash for the same match.
namespace RpsContract {

constexpr std::string_view MANIFEST = R"(abi velmar-rps 2
authority velmar-core
moves R P S
actions new_match(seed:u64,rounds:u8) play_move(move:R|P|S) reset
states idle playing match_over
events match_started move_accepted ai_moved round_resolved match_over rejected
rejections invalid_move out_of_turn match_over bad_rounds no_match
ai splitmix64(seed^round^purpose_rps_ai)%3
score wins losses draws
commitment fnv1a64(json_event+LF; skips rejected and match_over)
buffers in=4096 out=8192
journal cap=32 seq=u32 labels=info warn diag
journal commitment=excluded
snapshot v2 journal=next_seq,dropped,entries<=32
)";

inline uint64_t fingerprint() {
    return Fnv1a64::of(Bytes::of(MANIFEST));
}

} // namespace RpsContract
