/*
 * Brings an NVMe controller from an unknown state to one usable I/O queue, then turns block
 * requests into commands on it. The constructor runs the setup in a fixed order: memory first,
 * then the reset that hands over the admin queue, then the identify commands and the I/O queue,
 * which travel through that admin queue. Identify answers and file data share the one DMA buffer,
 * so an answer has to be read before the next command fills it. Transfers and flushes each wait
 * for their completion before they return.
 */
#include "lib/storage/nvme_disk.h"

#include <algorithm>

#include "lib/storage/poll.h"

namespace {

constexpr uint32_t PAGE_BYTES = NvmeQueue::PAGE_BYTES, REGISTER_BYTES = 0x2000, DOORBELLS = 0x1000;

constexpr Register64 CAPABILITIES{0x00}, ADMIN_SUBMISSION_QUEUE{0x28}, ADMIN_COMPLETION_QUEUE{0x30};
constexpr Register32 INTERRUPT_MASK_SET{0x0C}, CONFIGURATION{0x14}, STATUS{0x1C}, ADMIN_QUEUE_SIZES{0x24};
constexpr uint32_t ENABLE = 1 << 0, QUEUE_ENTRY_SIZES = 4 << 20 | 6 << 16; // entries of 2^4 and 2^6 bytes
constexpr uint32_t READY = 1 << 0, FATAL = 1 << 1, ALL_INTERRUPTS = 0xFFFFFFFF;

constexpr uint32_t ADMIN = 0, IO = 1, QUEUES = 2, LAST_ENTRY = NvmeQueue::ENTRIES - 1, QUEUE_PHYSICALLY_CONTIGUOUS = 1;
constexpr uint8_t CREATE_SUBMISSION_QUEUE = 0x01, CREATE_COMPLETION_QUEUE = 0x05, IDENTIFY = 0x06;
constexpr uint8_t FLUSH = 0x00, WRITE = 0x01, READ = 0x02;

constexpr uint32_t IDENTIFY_NAMESPACE = 0, IDENTIFY_CONTROLLER = 1, ACTIVE_NAMESPACES = 2;
constexpr size_t MODEL_AT = 24, MODEL_BYTES = 40, MAX_TRANSFER_AT = 77;
constexpr size_t NAMESPACE_SIZE_AT = 0, FORMATTED_SIZE_AT = 26, FORMATS_AT = 128, FORMAT_BYTES = 4;
constexpr size_t METADATA_BYTES_AT = 0, BLOCK_SHIFT_AT = 2;
constexpr uint8_t FORMAT_INDEX = 0x0F, INLINE_METADATA = 0x10;
// Blocks of 512 to 4096 bytes are accepted.
constexpr int MIN_BLOCK_SHIFT = 9, MAX_BLOCK_SHIFT = 12, MAX_TRANSFER_SHIFT = 4;
// Far more than any disk has, and few enough to count in sectors.
constexpr uint64_t MAX_BLOCKS = uint64_t{1} << 48;

} // namespace

struct NvmeDisk::Capabilities {
    bool answers() const { return static_cast<uint32_t>(bits) != Poll::GONE; }
    bool takes_small_pages() const { return (bits >> 48 & 0xF) == 0; }
    uint32_t doorbell_stride() const { return 4 << (bits >> 32 & 0xF); }
    // Each queue has two doorbells, submission then completion. With a stride of 4 the admin pair
    // lies at 0x1000 and 0x1004, and the I/O pair at 0x1008 and 0x100C.
    uint32_t doorbells_of(uint32_t queue) const { return DOORBELLS + 2 * queue * doorbell_stride(); }
    Ticks ready_timeout() const {
        // The register counts in half seconds. A value of 0 is raised to half a second, and 255,
        // which would be 127.5 seconds, is cut to 20.
        constexpr Ticks HALF_SECOND = TICKS_PER_SECOND / 2, LONGEST = 20 * TICKS_PER_SECOND;
        return std::clamp<Ticks>((bits >> 24 & 0xFF) * HALF_SECOND, HALF_SECOND, LONGEST);
    }

    uint64_t bits;
};

NvmeDisk::NvmeDisk(PCI::Location location) {
    const auto registers = Registers::map(PCI::memory_region(location, 0), REGISTER_BYTES);
    if (!registers)
        return;
    PCI::enable_polled(location);
    // QUEUES is one more than the highest queue number, so its doorbell offset is where the used
    // doorbells end: 0x1010 for a stride of 4.
    const Capabilities capabilities{registers->get(CAPABILITIES)};
    // A wide stride puts the last doorbell beyond what is mapped so far.
    if (!capabilities.answers() || !capabilities.takes_small_pages() ||
        !Registers::map(registers->base(), capabilities.doorbells_of(QUEUES)))
        return;

    // The chain stops at the first step that fails, and the identity is handed over only after the
    // last one. A half-finished setup therefore never sets it.
    Identity identity;
    if (allocate(*registers, capabilities) && restart(*registers, capabilities.ready_timeout()) &&
        identify_controller(identity) && identify_namespace(identity) && create_io_queue())
        set_identity(std::move(identity));
}

bool NvmeDisk::allocate(const Registers& registers, const Capabilities& capabilities) {
    const auto make_queue = [&](uint32_t number) -> std::optional<NvmeQueue> {
        const auto memory = DmaBuffer::allocate(NvmeQueue::MEMORY_BYTES);
        if (!memory)
            return std::nullopt;
        return NvmeQueue(*memory, registers.at(capabilities.doorbells_of(number)), capabilities.doorbell_stride(),
                         std::max(capabilities.ready_timeout(), TIMEOUT_TICKS));
    };
    admin_ = make_queue(ADMIN);
    io_ = make_queue(IO);
    page_list_ = DmaBuffer::allocate(PAGE_BYTES);
    if (!admin_ || !io_ || !page_list_ || !allocate_buffer())
        return false;
    // The first page's address goes into the command itself, so entry 0 of the list describes page
    // 1, and page 3 is found at byte 16. The buffer must be allocated before this loop; the list
    // then serves every long transfer unchanged.
    for (uint32_t page = 1; page < BUFFER_BYTES / PAGE_BYTES; ++page)
        page_list_->put(Register64{(page - 1) * 8}, buffer().address() + page * PAGE_BYTES);
    return true;
}

// The firmware may have left the controller running, on queues of its own.
bool NvmeDisk::restart(const Registers& registers, Ticks timeout) {
    // The admin queue registers may change only while the controller is disabled, so the code
    // waits for READY to drop before it writes them.
    registers.clear(CONFIGURATION, ENABLE);
    if (!Poll::reached(registers, STATUS, READY, 0, timeout))
        return false;
    registers.put(INTERRUPT_MASK_SET, ALL_INTERRUPTS);
    // Queue sizes are sent as one less than the number of entries: 15 in each half stands for 16.
    registers.put(ADMIN_QUEUE_SIZES, LAST_ENTRY << 16 | LAST_ENTRY);
    registers.put(ADMIN_SUBMISSION_QUEUE, admin_->submissions());
    registers.put(ADMIN_COMPLETION_QUEUE, admin_->completions());
    // Enabling comes last, because the controller then starts to use the queue addresses and sizes
    // set above.
    registers.put(CONFIGURATION, QUEUE_ENTRY_SIZES | ENABLE);
    // FATAL is in the mask but not in the expected value, so a controller that reports both READY
    // and FATAL does not pass.
    return Poll::reached(registers, STATUS, READY | FATAL, READY, timeout);
}

// The view points into the shared buffer, and the next identify or transfer overwrites what it
// shows.
std::optional<ByteView> NvmeDisk::identify(uint32_t subject, uint32_t namespace_id) {
    if (!admin_->run(
            {.opcode = IDENTIFY, .namespace_id = namespace_id, .first_page = buffer().address(), .word10 = subject}))
        return std::nullopt;
    return buffer().bytes().first(PAGE_BYTES);
}

// A transfer code of 3 limits requests to 4096 << 3 bytes, which is 32 KiB. Codes above 4 set no
// limit here, just like 0.
bool NvmeDisk::identify_controller(Identity& identity) {
    const auto answer = identify(IDENTIFY_CONTROLLER, 0);
    if (!answer)
        return false;
    identity.model = printable(Bytes::as_text(answer->subspan(MODEL_AT, MODEL_BYTES)));
    // A power of two of pages; 0 means no limit.
    if (const int shift = (*answer)[MAX_TRANSFER_AT]; shift > 0 && shift <= MAX_TRANSFER_SHIFT)
        limit_transfers(PAGE_BYTES << shift);
    return true;
}

// The first listed namespace is used. If the list starts with 0 or cannot be had, the number is 1.
// It is read out before the second identify reuses the buffer.
bool NvmeDisk::identify_namespace(Identity& identity) {
    // The oldest controllers cannot list their namespaces.
    if (const auto active = identify(ACTIVE_NAMESPACES, 0))
        namespace_ = std::max(Bytes::read_le<uint32_t>(*active, 0), 1u);
    const auto answer = identify(IDENTIFY_NAMESPACE, namespace_);
    if (!answer)
        return false;

    // The low four bits select one of the 4-byte format descriptors. Index 2 selects bytes 136 to
    // 139, with the block shift in byte 138.
    const uint8_t formatted = (*answer)[FORMATTED_SIZE_AT];
    const ByteView format = answer->subspan(FORMATS_AT + (formatted & FORMAT_INDEX) * FORMAT_BYTES, FORMAT_BYTES);
    // Metadata stored in line would make each block longer in the buffer than 1 << shift bytes, so
    // such a format is refused.
    const bool inline_metadata =
        formatted & INLINE_METADATA && Bytes::read_le<uint16_t>(format, METADATA_BYTES_AT) != 0;
    const int shift = format[BLOCK_SHIFT_AT];
    if (inline_metadata || shift < MIN_BLOCK_SHIFT || shift > MAX_BLOCK_SHIFT)
        return false;
    identity.block_bytes = 1 << shift;
    identity.blocks = std::min(Bytes::read_le<uint64_t>(*answer, NAMESPACE_SIZE_AT), MAX_BLOCKS);
    return identity.blocks > 0;
}

// The completion queue is created first, because the command for the submission queue names it in
// the upper half of word 11 and the controller must already know it.
bool NvmeDisk::create_io_queue() {
    const auto create = [&](uint8_t opcode, Address memory, uint32_t flags) {
        return admin_->run({.opcode = opcode, .first_page = memory, .word10 = LAST_ENTRY << 16 | IO, .word11 = flags});
    };
    return create(CREATE_COMPLETION_QUEUE, io_->completions(), QUEUE_PHYSICALLY_CONTIGUOUS) &&
           create(CREATE_SUBMISSION_QUEUE, io_->submissions(), IO << 16 | QUEUE_PHYSICALLY_CONTIGUOUS);
}

// The count is sent as one less, so 8 blocks go out as 7, and a count of 0 would wrap round.
// Callers must pass at least 1.
bool NvmeDisk::transfer(int64_t block, int count, Direction direction) {
    NvmeQueue::Command command{.opcode = direction == Direction::WRITE ? WRITE : READ,
                               .namespace_id = namespace_,
                               .first_page = buffer().address(),
                               .word10 = static_cast<uint32_t>(block),
                               .word11 = static_cast<uint32_t>(block >> 32),
                               .word12 = static_cast<uint32_t>(count - 1)};
    // With 512-byte blocks, 8 blocks fit the first page, 16 need the second page's address, and 17
    // need the page list.
    const uint32_t length = count * block_bytes();
    if (length > 2 * PAGE_BYTES)
        command.second_page = page_list_->address();
    else if (length > PAGE_BYTES)
        command.second_page = buffer().address() + PAGE_BYTES;
    return io_->run(command);
}

bool NvmeDisk::flush_cache() {
    return io_->run({.opcode = FLUSH, .namespace_id = namespace_});
}
