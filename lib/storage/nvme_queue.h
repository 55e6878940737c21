#pragma once

#include "lib/platform/dma_buffer.h"

// An NVMe submission queue with the completion queue that answers it. It holds one command at a time, so the next
// completion always belongs to the command just sent.
class NvmeQueue {
public:
    static constexpr uint32_t ENTRIES = 16, PAGE_BYTES = 4096, MEMORY_BYTES = 2 * PAGE_BYTES;

    struct Command {
        uint8_t opcode;
        uint32_t namespace_id = 0;
        Address first_page = 0, second_page = 0;
        uint32_t word10 = 0, word11 = 0, word12 = 0;
    };

    // The submission doorbell is the first of the registers; the completion doorbell follows a stride later.
    NvmeQueue(DmaBuffer memory, Registers doorbells, uint32_t doorbell_stride, Ticks timeout);

    Address submissions() const { return submissions_.address(); }
    Address completions() const { return completions_.address(); }

    // Answers whether the command succeeded in time.
    [[nodiscard]] bool run(const Command& command);

private:
    void submit(const Command& command);
    bool await_completion();

    DmaBuffer submissions_, completions_;
    Registers doorbells_;
    uint32_t doorbell_stride_;
    Ticks timeout_;
    uint32_t tail_ = 0, head_ = 0;
    // What the phase bit of a new completion reads. The controller inverts it on each lap.
    uint32_t phase_;
    uint16_t command_id_ = 0;
};
