#pragma once

#include <vector>

#include "lib/platform/dma_buffer.h"

// The command link of an HD Audio controller: verbs go to the codecs through one ring and their answers come back
// through another. When the rings stay silent, it falls back for good to the immediate command registers.
class HDALink {
public:
    static constexpr int RING_BYTES = 4096, MEMORY_BYTES = 2 * RING_BYTES, GIVE_UP_AFTER = 3;

    HDALink(Registers registers, DmaBuffer memory);

    // Resets the controller and answers the addresses of the codecs that announce themselves.
    std::vector<int> start();
    // Holds the controller in reset, where it touches no memory.
    void stop();

    // The answer; 0 when none came.
    uint32_t command(int codec, int node, uint32_t verb);
    bool dead() const { return timeouts_ >= GIVE_UP_AFTER; }

    // Whether the masked bits of a register came to show the wanted value in time.
    static bool bits_in_time(const Registers& block, Register8 r, uint8_t mask, uint8_t wanted, Ticks timeout);

private:
    struct Ring {
        void place();
        void step() { at = (at + 1) % entries; }

        Registers registers;
        DmaBuffer memory;
        uint32_t entries = 256;
        uint32_t at = 0; // the entry written or read last
    };

    void reset_controller();
    void start_rings();
    void stop_rings();
    std::optional<uint32_t> ring_command(uint32_t word);
    std::optional<uint32_t> next_response();
    std::optional<uint32_t> immediate_command(uint32_t word);

    Registers registers_;
    Ring commands_, responses_;
    bool immediate_ = false;
    int timeouts_ = 0;
};
