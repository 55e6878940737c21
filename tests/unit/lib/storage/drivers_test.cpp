// What the emulator's disks cannot show: odd drives, wide addresses and devices that stall.
#include <gmock/gmock.h>

#include "lib/base/numbers.h"
#include "lib/storage/ahci_controller.h"
#include "lib/storage/ata_disk.h"
#include "lib/storage/file_store.h"
#include "lib/storage/nvme_disk.h"
#include "lib/storage/velmar_fs.h"
#include "tests/support/disk/memory_disk.h"
#include "tests/support/machine/fake_machine.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using Words = std::vector<uint32_t>;

constexpr Address BAR = 0xF000'0000;

// The pattern repeats every 251 bytes, which does not divide the 512 of a sector, so neighbouring
// sectors differ: the second one starts with 512 % 251 = 10. A sector that lands in the wrong
// place therefore shows.
ByteVector sectors(int count) {
    ByteVector bytes(count * Disk::SECTOR_BYTES);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = i % 251;
    return bytes;
}

// Takes an address that a driver handed to its device as a pointer in this process, which is how
// the fakes reach the driver's queues and buffers.
template <typename Word>
Word* memory_at(uint64_t address) {
    return reinterpret_cast<Word*>(address);
}

// An answer to IDENTIFY from the drive "DISK", which has no 48-bit commands.
std::array<uint16_t, 256> drive_identity() {
    std::array<uint16_t, 256> words{};
    // ATA strings keep the first character of each pair in the high byte.
    words[27] = 'D' << 8 | 'I';
    words[28] = 'S' << 8 | 'K';
    // Bit 9 says that the drive takes LBA addresses. Words 60 and 61 hold the 28-bit sector count,
    // here set to more than 28 bits can address so that the drivers have to limit it.
    words[49] = 0x200;
    words[60] = words[61] = 0xFFFF;
    return words;
}

TEST(Disk, ARequestOutsideItIsFinal) {
    // An empty request, a negative start, sectors 9 and 10 of a disk that ends at 9, and a start
    // where adding the count would overflow.
    for (const auto& [lba, count] : {std::pair<int64_t, int>{0, 0}, {-1, 1}, {9, 2}, {INT64_MAX, 1}}) {
        MemoryDisk disk(10);
        disk.write(8, sectors(2));
        EXPECT_FALSE(disk.failed());
        disk.write(lba, sectors(count));
        // This request is valid by itself, but the failure before it sticks, so the count of
        // writes stays at the one made by the first call.
        disk.write(0, sectors(1));
        EXPECT_TRUE(disk.failed());
        EXPECT_EQ(disk.writes, 1);
    }
}

TEST(Disk, AVolumeBeatsABlankDiskBeatsAForeignOne) {
    FakeMachine machine;
    // The foreign disk is blank too, but its 400 sectors are too few for a volume.
    const auto unreadable = std::make_shared<MemoryDisk>(), foreign = std::make_shared<MemoryDisk>(400, "SMALL"),
               blank = std::make_shared<MemoryDisk>(), volume = std::make_shared<MemoryDisk>(),
               second_volume = std::make_shared<MemoryDisk>();
    unreadable->allow = [] { return false; };
    VelmarFS(volume).format();
    VelmarFS(second_volume).format();

    EXPECT_EQ(Disk::find({unreadable}), unreadable) << "a disk that fails is not taken for none";
    EXPECT_EQ(FileStore(VelmarFS(unreadable)).storage(), "In memory, the disk failed");
    EXPECT_TRUE(machine.logged("files: The disk does not answer: files stay in memory"));
    EXPECT_FALSE(Disk::find({})->present());
    EXPECT_TRUE(machine.logged("disk: none"));
    EXPECT_EQ(Disk::find({unreadable, foreign}), foreign);
    EXPECT_TRUE(machine.logged("disk: memory disk: SMALL, 0 MB in 512-byte blocks, foreign"));
    EXPECT_EQ(Disk::find({foreign, blank}), blank);
    // Between two volumes the first in the list wins.
    EXPECT_EQ(Disk::find({blank, volume, second_volume}), volume);
    EXPECT_EQ(blank->writes, 0);
    EXPECT_THAT(Disk::all(), IsEmpty());
    EXPECT_EQ(machine.ticks, 0) << "a machine without disks is not waited for";
}

// Models the eight command ports: offset 0 is the data port, offset 7 reads as status, and the
// others read as the signature. Values written outside the data port are kept in order, the data
// itself is only counted.
class FakeIdeDrive : public FakeDevice {
public:
    explicit FakeIdeDrive(FakeMachine& machine) { machine.attach_ports(0x1F0, 8, *this); }

    uint32_t read(uint64_t offset, int) override {
        if (offset == 0)
            return identity[words_read++ % identity.size()];
        return offset == 7 ? status : signature;
    }

    void write(uint64_t offset, int, uint32_t value) override {
        // The status changes once the 256th word of a sector has arrived, so a test can let a
        // command start normally and then fail or hang after its data.
        if (offset == 0)
            status = ++words_written % 256 == 0 ? status_after_sector : status;
        else
            written.push_back(value);
    }

    std::array<uint16_t, 256> identity = drive_identity();
    // 0x48 is ready plus data request, without busy or error. A signature of zero is that of a
    // plain ATA disk.
    uint8_t status = 0x48, status_after_sector = 0x48, signature = 0;
    int words_read = 0, words_written = 0;
    Words written;
};

TEST(AtaDisk, AddressesTwentyEightBits) {
    FakeMachine machine;
    FakeIdeDrive drive(machine);
    AtaDisk disk;
    EXPECT_EQ(disk.model(), "DISK");
    EXPECT_EQ(disk.sectors(), (1 << 28) - 1);
    // Drops what identifying the drive wrote, so that the list below holds the write command
    // alone.
    drive.written.clear();
    disk.write(0x5ABCDEF, sectors(255));
    EXPECT_FALSE(disk.failed());
    disk.write(0, sectors(256));
    EXPECT_TRUE(disk.failed());
    // The top four address bits, 5, share the drive register with 0xE0, then come the count, the
    // low three address bytes from the lowest up, and the command 0x30. The refused write of 256
    // sectors, a count that does not fit the 8-bit register, adds nothing.
    EXPECT_THAT(drive.written, ElementsAre(0xE5, 255, 0xEF, 0xCD, 0xAB, 0x30));
}

TEST(AtaDisk, LeavesOtherDrivesAlone) {
    // No drive at all, an error in answer to IDENTIFY, the signature of a packet device such as a
    // CD drive, and a drive without LBA. Each change must come before the AtaDisk is made, since
    // its constructor does the probing.
    const std::function<void(FakeIdeDrive&)> cases[] = {
        [](auto& drive) { drive.status = 0; }, [](auto& drive) { drive.status = 0x41; },
        [](auto& drive) { drive.signature = 0x14; }, [](auto& drive) { drive.identity[49] = 0; }};
    for (const auto& change : cases) {
        FakeMachine machine;
        FakeIdeDrive drive(machine);
        change(drive);
        EXPECT_FALSE(AtaDisk().present());
    }
}

TEST(AtaDisk, WaitsOutABusyDriveButNotAnError) {
    // While the busy bit 0x80 is set the other bits mean nothing, so 0x81 is waited on until the
    // timeout. Without it, the error bit 0x01 and the fault bit 0x20 end the request at once.
    for (const auto& [status, waits] : {std::pair{0x81, true}, {0x41, false}, {0x60, false}}) {
        FakeMachine machine;
        FakeIdeDrive drive(machine);
        AtaDisk disk;
        drive.status_after_sector = status;
        disk.write(0, sectors(1));
        EXPECT_TRUE(disk.failed());
        EXPECT_EQ(machine.ticks >= AtaDisk::TIMEOUT_TICKS, waits);
    }
}

// A controller with a drive on port 3.
class FakeAhci : public FakeRam {
public:
    // Port registers start at 0x100 and take 0x80 bytes each, so port 3 lies at 0x280.
    static constexpr int PORT = 0x100 + 3 * 0x80, SIGNATURE = PORT + 0x24, ISSUE = PORT + 0x38;

    FakeAhci() : FakeRam(0x1100) {
        location = machine.add_pci({0x8086, 0x2922, AhciController::CLASS_CODE, {0, 0, 0, 0, 0, BAR}});
        machine.attach_memory(BAR, bytes.size(), *this);
        // Ports 0 and 3 are implemented, but only port 3 gets a link status, on the next line: 3
        // means a device is there and the link is up.
        put(0x0C, 0b1001);
        put(PORT + 0x28, 3);
        put(SIGNATURE, 0x101);
    }

    void put(uint64_t offset, uint32_t value) { FakeRam::write(offset, 4, value); }
    std::vector<std::shared_ptr<Disk>> disks() { return AhciController(location).disks(); }

    void write(uint64_t offset, int, uint32_t value) override {
        // The port's interrupt status is cleared by writing ones to it, so whatever is written
        // there reads back as zero.
        put(offset, offset == PORT + 0x10 ? 0 : value);
        if (offset != ISSUE || stalls)
            return;
        // Follows the driver's structures as the hardware would: command list, then the table
        // named by the header in slot 0. Word 32 of the table, used for IDENTIFY, is the data
        // address in its first region entry.
        const uint32_t *header = memory_at<uint32_t>(read(PORT, 4)), *table = memory_at<uint32_t>(header[2]);
        if (table[0] >> 16 == 0xEC)
            std::ranges::copy(identity, memory_at<uint16_t>(table[32]));
        else
            commands.push_back({header[0], table[0], table[1], table[2], table[3]});
        // A cleared issue bit is what tells the driver that the command is done. With stalls set,
        // the early return leaves the bit standing.
        put(ISSUE, 0);
    }

    FakeMachine machine;
    PCI::Location location;
    std::array<uint16_t, 256> identity = drive_identity();
    bool stalls = false;
    // The header's first word and the FIS.
    std::vector<Words> commands;
};

TEST(AhciDisk, UsesTheCommandsThatTheDriveHas) {
    FakeAhci old_drive;
    auto disk = old_drive.disks().at(0);
    EXPECT_EQ(disk->description(Disk::Contents::BLANK), "AHCI port 3: DISK, 131071 MB in 512-byte blocks, blank");
    disk->write(0xA123456, sectors(1));
    disk->flush();
    // 0xCA is the 28-bit WRITE DMA. Address bits 24 to 27, the 0xA, go into the device byte 0x4A.
    // Bit 6 of the header, 0x40, marks a write, and the flush, 0xE7, has no data region.
    EXPECT_THAT(old_drive.commands,
                ElementsAre(Words{0x10045, 0xCA8027, 0x4A123456, 0xA, 1}, Words{5, 0xE78027, 0x40000000, 0, 0}));

    FakeAhci large;
    // Bit 10 of word 83 announces 48-bit commands, and word 102 holds bits 32 to 47 of their
    // sector count, which gives 2^40 sectors.
    large.identity[83] = 0x400;
    large.identity[102] = 0x100;
    disk = large.disks().at(0);
    ByteVector bytes = sectors(100);
    disk->read(0x12'3400'0000, bytes);
    // 100 sectors go out as 64 and 36, the second part starting 0x40 further on. The third word of
    // the FIS carries address bits 24 to 47, here 0x1234.
    EXPECT_THAT(large.commands, ElementsAre(Words{0x10005, 0x258027, 0x40000000, 0x1234, 64},
                                            Words{0x10005, 0x258027, 0x40000040, 0x1234, 36}));
}

TEST(AhciDisk, LeavesOutWhatItCannotUse) {
    // In order: no register mapping, too little DMA memory, registers that read as all ones, a
    // packet device, a command list that still runs, no answer to IDENTIFY, and logical sectors of
    // 2048 words, which is 4096 bytes.
    const std::function<void(FakeAhci&)> cases[] = {
        [](auto& ahci) { ahci.machine.refuses_mappings = true; },
        [](auto& ahci) { ahci.machine.dma_left = 4096; },
        [](auto& ahci) { ahci.put(0, 0xFFFFFFFF); },
        [](auto& ahci) { ahci.put(FakeAhci::SIGNATURE, 0xEB140101); },
        [](auto& ahci) { ahci.put(FakeAhci::PORT + 0x18, 0x8000); },
        [](auto& ahci) { ahci.stalls = true; },
        [](auto& ahci) { std::tie(ahci.identity[106], ahci.identity[117]) = std::pair(0x5000, 2048); },
    };
    for (const auto& change : cases) {
        FakeAhci ahci;
        change(ahci);
        EXPECT_THAT(ahci.disks(), IsEmpty()) << &change - cases;
    }
}

TEST(AhciDisk, WaitsForBusyFirmwareAndTimesOutByTicks) {
    FakeAhci ahci;
    ahci.put(0x24, 1);
    // The firmware owns the controller and is busy, and the fake does nothing by itself to clear
    // that. The driver has to wait a while and then still find the disk.
    ahci.put(0x28, 0x11);
    const auto disk = ahci.disks().at(0);
    EXPECT_GE(ahci.machine.ticks, 200);
    const Ticks start = ahci.machine.ticks;
    ahci.stalls = true;
    disk->flush();
    EXPECT_TRUE(disk->failed());
    EXPECT_GE(ahci.machine.ticks - start, DmaDisk::TIMEOUT_TICKS);
}

// A controller with 4096-byte blocks in namespace 2, two pages to a transfer and a page between doorbells. Its medium
// repeats every 16 blocks.
class FakeNvme : public FakeRam {
public:
    static constexpr int BLOCK = 4096, STRIDE = 4096;

    FakeNvme() : FakeRam(0x1000 + 4 * STRIDE) {
        location = machine.add_pci({0x1B36, 0x10, NvmeDisk::CLASS_CODE, {BAR}});
        machine.attach_memory(BAR, bytes.size(), *this);
        // The doorbell stride is 4 << 10 = 4096 bytes.
        bytes[4] = 10;
        // The answers are indexed by the kind of IDENTIFY: namespace, controller, list of
        // namespaces. This byte makes the namespace 2^40 blocks long. Format 1 is in use, and its
        // entry gives the block size as 2^12.
        answers[0][5] = 1;
        answers[0][26] = 1;
        answers[0][128 + 4 + 2] = 12;
        // The unprintable byte must come out as a space and the padding must go. The literal is
        // split because B would otherwise be read as another hex digit of the escape.
        std::ranges::copy(std::string_view("A\x7F"
                                           "B  "),
                          &answers[1][24]);
        answers[1][77] = 1;
        answers[2][0] = 2;
    }

    void write(uint64_t offset, int size, uint32_t value) override {
        FakeRam::write(offset, size, value);
        if (offset == 0x14) {
            bytes[0x1C] = value & 1 ? status_when_enabled : 0;
            // The admin queue addresses are picked up when the configuration register is written,
            // so the driver must have set them before it enables the controller.
            queues[0] = {read(0x28, 4), read(0x30, 4)};
        } else if (offset >= 0x1000 && (offset - 0x1000) % (2 * STRIDE) == 0 && !stalls) {
            // Submission and completion doorbells alternate, so every second one lands here:
            // 0x1000 is queue 0 and 0x3000 is queue 1. One ring serves one entry, whatever tail
            // value is written.
            serve((offset - 0x1000) / (2 * STRIDE));
        }
    }

    FakeMachine machine;
    PCI::Location location;
    std::array<std::array<uint8_t, 4096>, 3> answers{};
    ByteVector medium = ByteVector(16 * BLOCK, 0xEE);
    uint8_t status_when_enabled = 1;
    bool stalls = false;
    // The opcode, the namespace and words 10 to 12.
    std::vector<Words> commands;

private:
    struct Queue {
        uint32_t submissions, completions, served = 0;
    };

    void serve(int number) {
        Queue& queue = queues[number];
        const uint32_t* entry = memory_at<uint32_t>(queue.submissions) + queue.served % 16 * 16;
        number == 0 ? admin(entry[0] & 0xFF, entry) : transfer(entry[0] & 0xFF, entry);
        // Bit 16 is the phase tag by which the driver knows a new completion. It is 1 on the first
        // pass through the 16 entries, 0 on the second, and so on. The rest of the word stays
        // zero, which means success.
        memory_at<uint32_t>(queue.completions)[queue.served % 16 * 4 + 3] = (queue.served / 16 % 2 == 0) << 16;
        ++queue.served;
    }

    void admin(uint32_t opcode, const uint32_t* entry) {
        // Opcode 6 is IDENTIFY. Opcode 1 creates the submission queue, and anything else is taken
        // as creating the completion queue.
        if (opcode == 6)
            std::ranges::copy(answers.at(entry[10]), memory_at<uint8_t>(entry[6]));
        else
            (opcode == 1 ? queues[1].submissions : queues[1].completions) = entry[6];
    }

    void transfer(uint32_t opcode, const uint32_t* entry) {
        commands.push_back({opcode, entry[1], entry[10], entry[11], entry[12]});
        // The block count in word 12 is zero-based, hence the <=, and opcode 0, a flush, moves no
        // data. Words 6 and 8 hold the two page addresses, which is why a transfer must not exceed
        // two blocks.
        for (uint32_t i = 0; opcode != 0 && i <= entry[12]; ++i) {
            uint8_t *page = memory_at<uint8_t>(entry[6 + 2 * i]), *block = &medium[(entry[10] + i) % 16 * BLOCK];
            opcode == 1 ? std::copy_n(page, BLOCK, block) : std::copy_n(block, BLOCK, page);
        }
    }

    Queue queues[2];
};

TEST(NvmeDisk, KeepsTheRestOfBlocksThatAWriteCoversInPart) {
    FakeNvme nvme;
    NvmeDisk disk(nvme.location);
    EXPECT_EQ(disk.description(Disk::Contents::BLANK),
              "NVMe namespace 2: A B, 4294967296 MB in 4096-byte blocks, blank");
    disk.write((int64_t{1} << 35) + 7, sectors(17));
    // Sector 2^35 + 7 is the last one in block 2^32, so words 10 and 11 are 0 and 1. The 17
    // sectors end exactly with the third block. The first two blocks are read before they are
    // written, as the first is covered in part, while the third is written without a read.
    EXPECT_THAT(nvme.commands, ElementsAre(Words{2, 2, 0, 1, 1}, Words{1, 2, 0, 1, 1}, Words{1, 2, 2, 1, 0}));

    ByteVector expected(16 * FakeNvme::BLOCK, 0xEE);
    std::ranges::copy(sectors(17), &expected[7 * Disk::SECTOR_BYTES]);
    EXPECT_EQ(nvme.medium, expected);
    // Covers every offset within a block of eight sectors, and issues enough commands to wrap the
    // 16-entry queue and flip its phase.
    for (int lba = 0; lba < 20; ++lba) {
        ByteVector bytes = sectors(20);
        disk.read(lba, bytes);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), &expected[lba * Disk::SECTOR_BYTES])) << lba;
    }
    EXPECT_EQ(nvme.machine.ticks, 0);

    nvme.stalls = true;
    disk.flush();
    EXPECT_TRUE(disk.failed());
    EXPECT_GE(nvme.machine.ticks, DmaDisk::TIMEOUT_TICKS);
}

TEST(NvmeDisk, LeavesOutWhatItCannotUse) {
    // In order: no mapping, too little DMA memory, a smallest page of 8192 bytes, a fatal status
    // beside ready, an empty namespace, blocks of 8192 bytes, an impossible block size, and
    // metadata stored in line with each block.
    const std::function<void(FakeNvme&)> cases[] = {
        [](auto& nvme) { nvme.machine.refuses_mappings = true; },
        [](auto& nvme) { nvme.machine.dma_left = 8 * 4096; },
        [](auto& nvme) { nvme.bytes[6] = 1; },
        [](auto& nvme) { nvme.status_when_enabled = 3; },
        [](auto& nvme) { nvme.answers[0][5] = 0; },
        [](auto& nvme) { nvme.answers[0][134] = 13; },
        [](auto& nvme) { nvme.answers[0][134] = 255; },
        [](auto& nvme) { nvme.answers[0][132] = nvme.answers[0][26] = 0x11; },
    };
    for (const auto& change : cases) {
        FakeNvme nvme;
        change(nvme);
        EXPECT_FALSE(NvmeDisk(nvme.location).present()) << &change - cases;
    }
    FakeNvme boastful;
    // Sets the top byte of the 64-bit block count, which would be negative if read as signed and
    // overflows when turned into sectors. The size must still come out positive.
    boastful.answers[0][7] = 0xFF;
    EXPECT_GT(NvmeDisk(boastful.location).sectors(), 0);
}

} // namespace
