/*
 * Places a command in a ring in shared memory, rings the controller's doorbell and polls a second
 * ring for the answer. Both rings are used in step, one entry per command, and wrap after 16.
 */
#include "lib/storage/nvme_queue.h"

#include "lib/storage/poll.h"

namespace {

constexpr uint32_t SUBMISSION_BYTES = 64, COMPLETION_BYTES = 16;

constexpr Register32 OPCODE_AND_ID{0}, NAMESPACE{4}, WORD_10{40}, WORD_11{44}, WORD_12{48};
constexpr Register64 FIRST_PAGE{24}, SECOND_PAGE{32};

constexpr Register32 OUTCOME{12};
constexpr uint32_t PHASE = 1 << 16, STATUS_SHIFT = 17;

} // namespace

// The completion memory must start with its phase bits clear, or a stale entry would pass for the
// first answer.
NvmeQueue::NvmeQueue(DmaBuffer memory, Registers doorbells, uint32_t doorbell_stride, Ticks timeout)
    : submissions_(memory.slice(0, PAGE_BYTES)),
      completions_(memory.slice(PAGE_BYTES, PAGE_BYTES)),
      doorbells_(doorbells),
      doorbell_stride_(doorbell_stride),
      timeout_(timeout),
      phase_(PHASE) {}

bool NvmeQueue::run(const Command& command) {
    submit(command);
    return await_completion();
}

void NvmeQueue::submit(const Command& command) {
    const DmaBuffer entry = submissions_.slice(tail_ * SUBMISSION_BYTES, SUBMISSION_BYTES);
    entry.put(OPCODE_AND_ID, command.opcode | uint32_t{++command_id_} << 16);
    entry.put(NAMESPACE, command.namespace_id);
    entry.put(FIRST_PAGE, command.first_page);
    entry.put(SECOND_PAGE, command.second_page);
    entry.put(WORD_10, command.word10);
    entry.put(WORD_11, command.word11);
    entry.put(WORD_12, command.word12);
    tail_ = (tail_ + 1) % ENTRIES;
    // The entry must be complete by now, since the controller may fetch it as soon as the doorbell
    // is written.
    doorbells_.put(Register32{0}, tail_);
}

bool NvmeQueue::await_completion() {
    const DmaBuffer entry = completions_.slice(head_ * COMPLETION_BYTES, COMPLETION_BYTES);
    // The first 16 completions show a phase of 1, the next 16 a phase of 0, so entries of the
    // previous lap are not mistaken for new ones.
    if (!Poll::reached(entry, OUTCOME, PHASE, phase_, timeout_))
        return false;
    const uint32_t status = entry.get(OUTCOME) >> STATUS_SHIFT;
    head_ = (head_ + 1) % ENTRIES;
    if (head_ == 0)
        phase_ ^= PHASE;
    doorbells_.put(Register32{doorbell_stride_}, head_);
    return status == 0;
}
