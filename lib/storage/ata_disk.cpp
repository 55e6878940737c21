/*
 * Drives the master disk on the primary IDE channel by polling, with the processor moving each
 * word through the data port. The constructor identifies the drive and gives the disk an identity
 * only if it answers and supports LBA. Reads and writes then select the sectors, issue a command
 * and move the data sector by sector, with ready() guarding each step. The port registers are
 * shared state, so one command has to finish before another begins.
 */
#include "lib/storage/ata_disk.h"

#include "lib/base/text.h"
#include "lib/platform/port.h"

namespace {

constexpr uint16_t DATA = 0x1F0, SECTOR_COUNT = 0x1F2, LBA_LOW = 0x1F3, LBA_MID = 0x1F4, LBA_HIGH = 0x1F5,
                   DRIVE = 0x1F6, COMMAND = 0x1F7, STATUS = 0x1F7, CONTROL = 0x3F6, ALTERNATE_STATUS = 0x3F6;
constexpr uint8_t MASTER_WITH_LBA = 0xE0, NO_INTERRUPTS = 0x02;
constexpr uint8_t NO_DRIVE = 0x00, FLOATING_BUS = 0xFF;

// A drive's status is valid only 400 ns after a command or a selection. Four port reads take that long.
void settle() {
    for (int i = 0; i < 4; ++i)
        Port::inb(ALTERNATE_STATUS);
}

// This has to be asked before ready(): a status of 0xFF looks busy until the timeout, and 0x00
// would pass for a drive that is ready.
bool absent() {
    const uint8_t status = Port::inb(STATUS);
    return status == NO_DRIVE || status == FLOATING_BUS;
}

// Waits until the drive is no longer busy and shows the wanted status bits. False after an error or a timeout.
bool ready(uint8_t wanted = 0) {
    constexpr uint8_t TROUBLE = Ata::ERROR | Ata::DEVICE_FAULT;
    uint8_t status = 0;
    const bool settled = wait_until(AtaDisk::TIMEOUT_TICKS, [&] {
        status = Port::inb(STATUS);
        // An error ends the wait as well, but only once BUSY is clear and the other bits count.
        // When data is wanted, 0x50 keeps waiting, 0x58 succeeds and 0x51 fails.
        return !(status & Ata::BUSY) && (status & TROUBLE || (status & wanted) == wanted);
    });
    return settled && !(status & TROUBLE);
}

// Sector 0x123456 is sent as 0x56, 0x34 and 0x12. Address bits from 24 up go into the drive
// register instead.
void select_sectors(uint32_t lba, uint8_t count) {
    Port::outb(SECTOR_COUNT, count);
    Port::outb(LBA_LOW, lba);
    Port::outb(LBA_MID, lba >> 8);
    Port::outb(LBA_HIGH, lba >> 16);
}

void issue(Ata::Command command) {
    Port::outb(COMMAND, static_cast<uint8_t>(command));
    settle();
}

bool start_transfer(Ata::Command command, uint32_t lba, size_t length) {
    const size_t count = length / Disk::SECTOR_BYTES;
    if (count > AtaDisk::MAX_SECTORS_PER_COMMAND || !ready())
        return false;
    // Only four address bits fit here, so the sector must lie below 2^28. Sector 0x2345678 makes
    // this byte 0xE2.
    Port::outb(DRIVE, MASTER_WITH_LBA | lba >> 24);
    select_sectors(lba, count);
    issue(command);
    return true;
}

bool receive(ByteSpan bytes) {
    for (size_t i = 0; i < bytes.size(); i += 2) {
        // The drive offers one sector at a time, so its status is checked at each sector's first
        // word. The words within a sector follow without a check.
        if (i % Disk::SECTOR_BYTES == 0 && !ready(Ata::DATA_REQUEST))
            return false;
        const uint16_t word = Port::inw(DATA);
        bytes[i] = word;
        bytes[i + 1] = word >> 8;
    }
    return true;
}

bool send(ByteView bytes) {
    for (size_t i = 0; i < bytes.size(); i += 2) {
        if (i % Disk::SECTOR_BYTES == 0 && !ready(Ata::DATA_REQUEST))
            return false;
        Port::outw(DATA, bytes[i] | bytes[i + 1] << 8);
    }
    return true;
}

bool identify(Ata::Identification& answer) {
    Port::outb(CONTROL, NO_INTERRUPTS);
    Port::outb(DRIVE, MASTER_WITH_LBA);
    settle();
    if (absent())
        return false;
    // The address registers are zeroed so that a value found in them after the command must have
    // come from the drive.
    select_sectors(0, 0);
    issue(Ata::Command::IDENTIFY);
    if (absent() || !ready())
        return false;
    // A CD-ROM or a SATA drive leaves its signature here instead of answering.
    if (Port::inb(LBA_MID) != 0 || Port::inb(LBA_HIGH) != 0)
        return false;
    return receive(answer.bytes);
}

} // namespace

AtaDisk::AtaDisk() {
    // The 28-bit count is used because READ_SECTORS and WRITE_SECTORS take no longer address.
    if (Ata::Identification drive; identify(drive) && drive.supports_lba())
        set_identity({.model = std::string(Text::strip(drive.model())), .blocks = drive.sectors_28()});
}

bool AtaDisk::read_sectors(int64_t lba, ByteSpan bytes) {
    return start_transfer(Ata::Command::READ_SECTORS, lba, bytes.size()) && receive(bytes);
}

bool AtaDisk::write_sectors(int64_t lba, ByteView bytes) {
    // The last ready() waits until the drive has taken in the final sector, and catches an error
    // that it reports only then.
    return start_transfer(Ata::Command::WRITE_SECTORS, lba, bytes.size()) && send(bytes) && ready();
}

bool AtaDisk::flush_cache() {
    // The drive must have finished earlier work before it is selected and given a command. The
    // second wait covers the flush itself.
    if (!ready())
        return false;
    Port::outb(DRIVE, MASTER_WITH_LBA);
    issue(Ata::Command::FLUSH_CACHE);
    return ready();
}
