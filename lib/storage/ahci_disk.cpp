/*
 * Runs ATA commands on one SATA port through structures in memory that the controller reads by
 * itself. The constructor stops the port, checks the link, hands over fresh memory, starts the
 * port and identifies the drive. After that, transfers and cache flushes become a Request for
 * run(), which fills the command header and FIS, issues slot 0 and polls until it ends. Since
 * there is one header, one table and one data buffer, a command must end before the next is built.
 */
#include "lib/storage/ahci_disk.h"

#include "lib/storage/poll.h"

namespace {

constexpr Register64 COMMAND_LIST{0x00}, RECEIVED_FIS{0x08};
constexpr Register32 INTERRUPT_STATUS{0x10}, INTERRUPT_ENABLE{0x14}, COMMAND{0x18}, TASK_FILE{0x20}, SIGNATURE{0x24},
    SATA_STATUS{0x28}, SATA_ERROR{0x30}, COMMAND_ISSUE{0x38};
constexpr uint32_t START = 1 << 0, SPIN_UP = 1 << 1, POWER_ON = 1 << 2, FIS_RECEIVE = 1 << 4, FIS_RUNNING = 1 << 14,
                   LIST_RUNNING = 1 << 15;
constexpr uint32_t DETECTION = 0xF, DEVICE_PRESENT = 3, SATA_DISK = 0x00000101, TASK_FILE_ERROR = 1 << 30, SLOT_0 = 1;
// Status bits are cleared by writing ones.
constexpr uint32_t CLEAR_ALL = 0xFFFFFFFF;
constexpr Ticks STOP_TICKS = 60, SPIN_UP_TICKS = 2;

// The port's page of memory: the command list at its start, then the received FISes, then the one command table.
constexpr uint32_t MEMORY_BYTES = 4096, RECEIVED_FIS_AT = 0x400, COMMAND_TABLE_AT = 0x800,
                   PRDT_AT = COMMAND_TABLE_AT + 0x80;
constexpr Register32 HEADER_FLAGS{0}, HEADER_BYTES_MOVED{4};
constexpr Register64 HEADER_TABLE{8}, REGION_ADDRESS{PRDT_AT};
constexpr Register32 REGION_LAST_BYTE{PRDT_AT + 12};
constexpr Register32 FIS_COMMAND{COMMAND_TABLE_AT}, FIS_LBA_LOW{COMMAND_TABLE_AT + 4},
    FIS_LBA_HIGH{COMMAND_TABLE_AT + 8}, FIS_COUNT{COMMAND_TABLE_AT + 12};
// The header gives the FIS length in dwords, so 5 stands for 20 bytes, and counts the memory
// regions in its upper half.
constexpr uint32_t FIS_DWORDS = 5, HEADER_WRITE = 1 << 6, ONE_REGION = 1 << 16;
constexpr uint32_t REGISTER_FIS = 0x27, FIS_IS_COMMAND = 0x80, LBA_MODE = 0x40;

} // namespace

AhciDisk::AhciDisk(Registers registers, int port, SpinUp spin_up) : registers_(registers), port_(port) {
    // The order matters, and the first step that fails ends the attempt without an identity. The
    // signature is read last because the drive delivers it in a FIS, which needs the receiving
    // memory in place.
    if (stop() && link_up(spin_up) && give_memory() && start() && registers_.get(SIGNATURE) == SATA_DISK)
        identify();
}

// Empty ports are stopped too. Firmware may have left one receiving into memory that is now the system's, and a disk
// that came up later would write there.
bool AhciDisk::stop() {
    // Command processing must have ended before FIS reception is switched off, because running
    // commands still need their answers received. Each engine clears its running bit only when it
    // has really stopped.
    registers_.clear(COMMAND, START);
    if (!Poll::reached(registers_, COMMAND, LIST_RUNNING, 0, STOP_TICKS))
        return false;
    registers_.clear(COMMAND, FIS_RECEIVE);
    return Poll::reached(registers_, COMMAND, FIS_RUNNING, 0, STOP_TICKS);
}

bool AhciDisk::link_up(SpinUp spin_up) {
    // Where the drive spins up by itself, or has already been told to, one look at the link is
    // enough. Otherwise it is told to spin up and gets a short time to appear.
    if (spin_up == SpinUp::AUTOMATIC || registers_.get(COMMAND) & SPIN_UP)
        return (registers_.get(SATA_STATUS) & DETECTION) == DEVICE_PRESENT;
    registers_.set(COMMAND, SPIN_UP | POWER_ON);
    return Poll::reached(registers_, SATA_STATUS, DETECTION, DEVICE_PRESENT, SPIN_UP_TICKS);
}

bool AhciDisk::give_memory() {
    memory_ = DmaBuffer::allocate(MEMORY_BYTES);
    if (!memory_ || !allocate_buffer())
        return false;
    registers_.put(COMMAND_LIST, memory_->address());
    registers_.put(RECEIVED_FIS, memory_->address() + RECEIVED_FIS_AT);
    registers_.put(INTERRUPT_ENABLE, 0);
    registers_.put(SATA_ERROR, CLEAR_ALL);
    registers_.put(INTERRUPT_STATUS, CLEAR_ALL);
    // Reception starts only after both addresses are set, as the controller may write a received
    // FIS at once.
    registers_.set(COMMAND, FIS_RECEIVE);
    return true;
}

bool AhciDisk::start() {
    // The start bit may be set only while the drive is neither busy nor asking for data.
    if (!Poll::reached(registers_, TASK_FILE, Ata::BUSY | Ata::DATA_REQUEST, 0, TIMEOUT_TICKS))
        return false;
    registers_.set(COMMAND, START);
    return true;
}

void AhciDisk::identify() {
    if (!run({.command = Ata::Command::IDENTIFY, .data_bytes = SECTOR_BYTES}))
        return;
    Ata::Identification drive;
    buffer().read(0, drive.bytes);
    // Transfers compute their length as the count times SECTOR_BYTES, so a drive with another
    // sector size is not given an identity.
    if (!drive.supports_lba() || drive.sector_bytes() != SECTOR_BYTES)
        return;
    // This picks the command set for all later transfers and flushes, and the size must match it:
    // 28-bit commands cannot reach the sectors that only the 48-bit count includes.
    lba48_ = drive.supports_lba48();
    set_identity({.model = printable(drive.model()), .blocks = lba48_ ? drive.sectors_48() : drive.sectors_28()});
}

bool AhciDisk::transfer(int64_t block, int count, Direction direction) {
    using enum Ata::Command;
    const auto read = lba48_ ? READ_DMA_EXT : READ_DMA, write = lba48_ ? WRITE_DMA_EXT : WRITE_DMA;
    return run({.command = direction == Direction::WRITE ? write : read,
                .lba = static_cast<uint64_t>(block),
                .count = static_cast<uint16_t>(count),
                .data_bytes = static_cast<uint32_t>(count * SECTOR_BYTES),
                .direction = direction});
}

bool AhciDisk::flush_cache() {
    return run({.command = lba48_ ? Ata::Command::FLUSH_CACHE_EXT : Ata::Command::FLUSH_CACHE});
}

bool AhciDisk::run(const Request& request) {
    fill_header(request);
    fill_command_fis(request);
    // Old error bits must go before the command is issued, or refused() would blame this command
    // for an earlier one.
    registers_.put(INTERRUPT_STATUS, CLEAR_ALL);
    registers_.put(COMMAND_ISSUE, SLOT_0);

    // After an error the slot may stay issued for ever.
    const auto refused = [&] { return registers_.get(INTERRUPT_STATUS) & TASK_FILE_ERROR; };
    const bool ended =
        wait_until(TIMEOUT_TICKS, [&] { return refused() || !(registers_.get(COMMAND_ISSUE) & SLOT_0); });
    // A cleared slot only says that the command is over. It succeeded if neither the port nor the
    // drive's own status reports an error.
    return ended && !refused() && !(registers_.get(TASK_FILE) & Ata::ERROR);
}

void AhciDisk::fill_header(const Request& request) {
    const uint32_t writing = request.direction == Direction::WRITE ? HEADER_WRITE : 0;
    // Reading with data gives 0x10005, writing with data 0x10045, and a cache flush, which moves
    // none, just 5.
    memory_->put(HEADER_FLAGS, FIS_DWORDS | writing | (request.data_bytes > 0 ? ONE_REGION : 0));
    memory_->put(HEADER_BYTES_MOVED, 0);
    memory_->put(HEADER_TABLE, memory_->address() + COMMAND_TABLE_AT);
    // Without data the region fields keep their old values, which does no harm because the header
    // then announces no region.
    if (request.data_bytes > 0) {
        memory_->put(REGION_ADDRESS, buffer().address());
        // The field holds the length less one: a 512-byte sector is entered as 511.
        memory_->put(REGION_LAST_BYTE, request.data_bytes - 1);
    }
}

void AhciDisk::fill_command_fis(const Request& request) {
    // A 28-bit command carries the top of its address in the device byte.
    const uint32_t device = LBA_MODE | (lba48_ ? 0 : request.lba >> 24 & 0xF);
    // The lowest byte goes first in the FIS. For READ_DMA_EXT the dword is 0x258027: the FIS type,
    // the command flag, then the command.
    memory_->put(FIS_COMMAND, REGISTER_FIS | FIS_IS_COMMAND << 8 | static_cast<uint32_t>(request.command) << 16);
    // Block 0x2345678 becomes 0x42345678 for a 28-bit command, with the top digit 2 in the device
    // byte. A 48-bit command has 0x40 there and carries the upper address bits in the next dword.
    memory_->put(FIS_LBA_LOW, (request.lba & 0xFFFFFF) | device << 24);
    memory_->put(FIS_LBA_HIGH, request.lba >> 24 & 0xFFFFFF);
    memory_->put(FIS_COUNT, request.count);
}
