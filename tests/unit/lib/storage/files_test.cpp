#include <cctype>
#include <random>
#include <ranges>
#include <set>

#include <gmock/gmock.h>

#include "lib/storage/file_store.h"
#include "lib/storage/live_examples.h"
#include "tests/support/disk/memory_disk.h"
#include "tests/support/machine/fake_machine.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using State = VelmarFS::State;
using Files = std::map<std::string, std::string>;
using enum VelmarFS::SaveAnswer;

// The smallest volume, and where things lie in it.
constexpr int BLOCK = 4096, SMALL = 512, DATA_BLOCKS = 60, DIRECTORY = BLOCK, TABLE = 3 * BLOCK;

std::string blocks(int count, char filling = 'x') {
    return std::string(count * BLOCK, filling);
}

VelmarFS::SaveAnswer save(VelmarFS& volume, std::string_view name, std::string_view text) {
    const auto answer = volume.begin_save(name, text);
    while (volume.saving())
        volume.save_step();
    return answer;
}

std::shared_ptr<MemoryDisk> disk_with(const Files& files, int sectors = SMALL) {
    auto disk = std::make_shared<MemoryDisk>(sectors);
    VelmarFS volume(disk);
    volume.mount();
    for (const auto& [name, text] : files)
        EXPECT_EQ(save(volume, name, text), STARTED);
    disk->writes = 0;
    return disk;
}

// What a reboot finds. The volume must mount, every file must be intact and every other block free.
Files mounted_files(ByteVector image) {
    VelmarFS volume(std::make_shared<MemoryDisk>(std::move(image)));
    Files files;
    if (volume.mount() != State::READY) {
        ADD_FAILURE() << "the volume does not mount";
        return files;
    }
    int64_t used = 0;
    for (int slot = 0; slot < VelmarFS::MAX_FILES; ++slot) {
        if (const std::string& name = volume.name_at(slot); !name.empty()) {
            files[name] = volume.read_file(slot);
            EXPECT_TRUE(volume.intact(slot, files[name])) << name;
            used += round_up(std::ssize(files[name]), BLOCK);
        }
    }
    EXPECT_EQ(volume.free_bytes(), volume.capacity_bytes() - used);
    return files;
}

void poke(MemoryDisk& disk, size_t offset, uint32_t value) {
    Bytes::write_le<uint32_t>(disk.bytes, offset, value);
}

uint32_t peek(const MemoryDisk& disk, size_t offset) {
    return Bytes::read_le<uint32_t>(disk.bytes, offset);
}

TEST(VolumeLayout, FollowsFromTheDisksSize) {
    const std::array<int64_t, 3> cases[] = {
        {512, 4, 60}, {1005, 4, 121}, {8192, 4, 1020}, {8200, 5, 1020}, {int64_t{1} << 40, 19, 16365}};
    for (const auto& [sectors, data_start, data_blocks] : cases) {
        EXPECT_EQ(VolumeLayout::plan(sectors)->data_start(), data_start);
        EXPECT_EQ(VolumeLayout::plan(sectors)->data_blocks(), data_blocks);
    }
    EXPECT_FALSE(VolumeLayout::plan(511));
    EXPECT_EQ(VolumeLayout::checksum(Bytes::of("foobar")), 0xBF9CF968);
}

TEST(VelmarFS, FormatsOnlyABlankDisk) {
    const struct {
        int sectors;
        std::optional<int> stain;
        State state;
    } cases[] = {{SMALL, {}, State::READY},
                 {SMALL, 32 * BLOCK, State::READY},
                 {SMALL, 32 * BLOCK - 1, State::FOREIGN},
                 {SMALL, 0, State::FOREIGN},
                 {SMALL - 8, {}, State::FOREIGN}};
    for (const auto& [sectors, stain, state] : cases) {
        const auto disk = std::make_shared<MemoryDisk>(sectors);
        if (stain)
            disk->bytes[*stain] = 1;
        VelmarFS volume(disk);
        EXPECT_EQ(volume.mount(), state);
        EXPECT_EQ(volume.formatted_now(), state == State::READY);
        EXPECT_EQ(disk->writes > 0, state == State::READY);
    }
}

TEST(VelmarFS, LeavesADamagedVolumeAlone) {
    // "a" has blocks 4 and 5, "b" block 6, "c" none.
    const Files files{{"a", blocks(2)}, {"b", "text"}, {"c", ""}};
    const struct {
        const char* damage;
        size_t offset;
        uint32_t value;
    } cases[] = {
        {"another version", 8, 2},
        {"larger than the disk", 16, 65},
        {"wrong table size", 32, 2},
        {"a name twice", DIRECTORY + 64, 'a'},
        {"an empty file with a block", DIRECTORY + 128 + 52, 9},
        {"a size that wraps to no blocks", DIRECTORY + 128 + 48, 0xFFFFFFFF},
        {"a chain too short", DIRECTORY + 64 + 48, BLOCK + 1},
        {"a chain too long", DIRECTORY + 48, BLOCK},
        {"a loop", TABLE + 4 * 4, 4},
        {"a shared block", TABLE + 4 * 4, 6},
        {"a chain into the directory", TABLE + 4 * 4, 2},
        {"a chain off the end", TABLE + 4 * 4, 64},
    };
    for (const auto& [damage, offset, value] : cases) {
        const auto disk = disk_with(files);
        poke(*disk, offset, value);
        poke(*disk, 40, VolumeLayout::checksum(ByteView(disk->bytes).first(40)));
        EXPECT_EQ(VelmarFS(disk).mount(), State::DAMAGED) << damage;
        EXPECT_EQ(disk->writes, 0) << damage;
    }
    const auto disk = disk_with(files);
    disk->bytes[40] ^= 1;
    EXPECT_EQ(VelmarFS(disk).mount(), State::DAMAGED);
}

TEST(VelmarFS, TakesBlocksInTurnAroundTheVolume) {
    const auto disk = std::make_shared<MemoryDisk>(SMALL);
    VelmarFS volume(disk);
    volume.mount();
    save(volume, "a", blocks(3));
    save(volume, "a", blocks(55));
    EXPECT_EQ(peek(*disk, DIRECTORY + 52), 7);
    const std::string wrapping = blocks(2, '1') + blocks(1, '2') + "3";
    save(volume, "b", wrapping);
    EXPECT_EQ(peek(*disk, DIRECTORY + 64 + 52), 62);
    EXPECT_EQ(peek(*disk, TABLE + 63 * 4), 4);
    EXPECT_EQ(peek(*disk, 5 * BLOCK), '3') << "the last block is padded with zeros";
    EXPECT_EQ(mounted_files(disk->bytes)["b"], wrapping);
}

TEST(VelmarFS, RefusesWhatItCannotHold) {
    const auto disk = disk_with({{"big", blocks(47)}, {"old", blocks(3)}});
    VelmarFS volume(disk);
    volume.mount();
    for (const std::string& name : {std::string(), std::string(49, 'n'), std::string("a\0b", 3)})
        EXPECT_EQ(save(volume, name, ""), BAD_NAME);
    EXPECT_EQ(save(volume, "new", blocks(11)), NO_SPACE);
    EXPECT_EQ(save(volume, "old", blocks(11)), NO_SPACE) << "the old version stays until the new one is entered";
    EXPECT_EQ(disk->writes, 0);
    EXPECT_EQ(mounted_files(disk->bytes)["old"], blocks(3));

    EXPECT_EQ(save(volume, "old", blocks(10)), STARTED);
    for (int number = 2; number < VelmarFS::MAX_FILES; ++number)
        EXPECT_EQ(save(volume, fmt::format("{:048}", number), ""), STARTED);
    EXPECT_EQ(save(volume, "one more", ""), DIRECTORY_FULL);
    EXPECT_EQ(save(volume, "big", "small"), STARTED);
    EXPECT_EQ(mounted_files(disk->bytes).size(), VelmarFS::MAX_FILES);
}

TEST(VelmarFS, IgnoresWhatAFreeSlotHolds) {
    const auto disk = disk_with({{"a", "text"}});
    poke(*disk, DIRECTORY + 64 + 48, BLOCK);
    poke(*disk, DIRECTORY + 64 + 52, 4);
    VelmarFS volume(disk);
    volume.mount();
    volume.remove("");
    EXPECT_EQ(disk->writes, 0);
    save(volume, "b", "more");
    EXPECT_EQ(mounted_files(disk->bytes), (Files{{"a", "text"}, {"b", "more"}}));
}

TEST(VelmarFS, ReclaimsBlocksThatNoFileHas) {
    const auto disk = disk_with({});
    poke(*disk, TABLE + 50 * 4, BlockTable::END_OF_FILE);
    VelmarFS volume(disk);
    volume.mount();
    EXPECT_EQ(volume.free_bytes(), DATA_BLOCKS * BLOCK);
    save(volume, "empty", "");
    EXPECT_EQ(peek(*disk, TABLE + 50 * 4), BlockTable::FREE);
}

// The volume spans two table sectors and two directory sectors, and the workload goes round it.
TEST(PowerCut, AtAnyWriteLeavesEachFileOldOrNew) {
    constexpr int CHANGES = 40, NAMES = 10, OUTCOMES_PER_WRITE = 3;
    const auto disk = disk_with({}, 8 * 140);
    VelmarFS volume(disk);
    volume.mount();
    save(volume, "spacer", blocks(116));
    volume.remove("spacer");
    SplitMix64 random(1);
    Files before, after;
    int cuts = 0;
    disk->allow = [&] {
        for (int outcome = 0; outcome < OUTCOMES_PER_WRITE && !HasFailure(); ++outcome, ++cuts) {
            const Files found = mounted_files(disk->after_power_cut(random));
            EXPECT_TRUE(found == before || found == after) << "at write " << disk->writes;
        }
        return true;
    };

    for (int change = 0; change < CHANGES; ++change) {
        const std::string name = fmt::format("file {}", change < NAMES ? change : random.next() % NAMES);
        if (change >= NAMES && change % 4 == 0) {
            after.erase(name);
            volume.remove(name);
        } else {
            after[name] = std::string(change % 7 == 0 ? 0 : random.next() % (3 * BLOCK), static_cast<char>(change));
            ASSERT_EQ(save(volume, name, after[name]), STARTED);
        }
        before = after;
    }
    EXPECT_GT(cuts, 500);
}

TEST(PowerCut, DuringAFormatLeavesNoHalfMadeVolume) {
    const auto disk = std::make_shared<MemoryDisk>(ByteVector(SMALL * Disk::SECTOR_BYTES, 0xAA));
    SplitMix64 random(2);
    disk->allow = [&] {
        for (int outcome = 0; outcome < 20; ++outcome)
            EXPECT_NE(VelmarFS(std::make_shared<MemoryDisk>(disk->after_power_cut(random))).mount(), State::DAMAGED);
        return true;
    };
    VelmarFS(disk).format();
    EXPECT_THAT(mounted_files(disk->bytes), IsEmpty());
}

class FileStoreTest : public testing::Test {
protected:
    FileStore& boot(std::shared_ptr<MemoryDisk> with) {
        disk = std::move(with);
        notices.clear();
        store.emplace(VelmarFS(disk));
        store->show_notices_with([&](const std::string& text) { notices.push_back(text); });
        return *store;
    }

    FakeMachine machine;
    std::shared_ptr<MemoryDisk> disk;
    std::optional<FileStore> store;
    std::vector<std::string> notices;
};

TEST_F(FileStoreTest, WithoutADiskKeepsTheDefaultsInMemory) {
    FileStore files;
    EXPECT_THAT(files.names(), ElementsAre("hello.rb", "motd", "orbits.rb", "scribble.rb", "todo"));
    EXPECT_TRUE(machine.logged("files: In memory, no disk, 5 files, 0 ms"));
    EXPECT_EQ(files.remove("todo"), "write a network driver");
    EXPECT_EQ(files.get("todo"), std::nullopt);
    EXPECT_EQ(files.read("todo"), "");
    EXPECT_FALSE(files.unsaved());
    EXPECT_EQ(files.format_disk(), "No disk to format");

    files.write("scribble.rb", "mine");
    files.remove("orbits.rb");
    EXPECT_EQ(LiveExamples::restore(files), "Wrote orbits.rb");
    EXPECT_EQ(LiveExamples::restore(files), "The examples are all there: scribble.rb, orbits.rb");
    EXPECT_EQ(files.read("scribble.rb"), "mine");
}

TEST_F(FileStoreTest, OnlyANewDiskGetsTheDefaults) {
    FileStore& files = boot(std::make_shared<MemoryDisk>());
    EXPECT_THAT(notices, ElementsAre("New disk formatted: files are kept from now on"));
    files.flush();
    EXPECT_EQ(mounted_files(disk->bytes).size(), 5);
    EXPECT_EQ(files.storage(), "On disk, 1.0 MB free");
    EXPECT_THAT(boot(disk_with({})).names(), IsEmpty());
    EXPECT_THAT(notices, IsEmpty());
}

TEST_F(FileStoreTest, SavesABlockAStepAndEachVersionWhole) {
    FileStore& files = boot(disk_with({}));
    files.write("notes", "never saved");
    files.write("notes", blocks(3, 'a'));
    for (int step = 0; step < 3; ++step)
        files.sync_step();
    EXPECT_EQ(disk->writes, 2);
    files.write("notes", "changed meanwhile");
    files.sync_step();
    files.sync_step();
    EXPECT_EQ(mounted_files(disk->bytes)["notes"], blocks(3, 'a'));
    files.flush();
    EXPECT_EQ(mounted_files(disk->bytes)["notes"], "changed meanwhile");
}

TEST_F(FileStoreTest, AFileWithoutRoomWaitsForARemoval) {
    FileStore& files = boot(disk_with({{"big", blocks(50)}, {"tiny", "1"}}));
    files.write("renamed", files.read("big"));
    files.remove("big");
    files.flush();
    EXPECT_THAT(notices, IsEmpty()) << "the removal goes first";

    files.write("late", blocks(20));
    EXPECT_TRUE(attempt([&] { files.flush(); }));
    files.remove("tiny");
    EXPECT_TRUE(attempt([&] { files.flush(); }));
    EXPECT_THAT(notices, ElementsAre("Disk full: late is only in memory"));
    for (const int size : {21, 22}) {
        files.write("late", blocks(size));
        EXPECT_TRUE(attempt([&] { files.flush(); }));
    }
    EXPECT_EQ(notices.size(), 1) << "told once until the refusal changes";
    files.save("late", blocks(23));
    EXPECT_TRUE(attempt([&] { files.flush(); }));
    EXPECT_EQ(notices.size(), 2) << "a save that the user asked for is answered";
    files.remove("renamed");
    files.flush();
    EXPECT_EQ(mounted_files(disk->bytes), (Files{{"late", blocks(23)}}));
    files.write("late", blocks(40));
    EXPECT_TRUE(attempt([&] { files.flush(); }));
    EXPECT_EQ(notices.size(), 3) << "told again once the disk had kept it";
}

// What the store says of a file that an app saved for a program counts in that program's part of the log: a program
// that has its apps save without end leaves the system its own lines, whether the disk keeps the file or there is none.
TEST_F(FileStoreTest, WhatItTellsOfAProgramsSavesCountsInThatProgramsPartOfTheLog) {
    const auto share = std::make_shared<const ProgramMark::Share>();
    for (const bool on_disk : {true, false}) {
        FileStore& files = on_disk ? boot(disk_with({})) : store.emplace();
        Serial::log("the system's own");
        for (size_t save = 0; save <= Serial::KEPT_LINES; ++save) {
            files.save("notes", fmt::format("version {}", save), Serial::Whose::about(share));
            files.flush();
        }
        EXPECT_THAT(Serial::lines().back(),
                    testing::EndsWith("notes" + std::string(on_disk ? "" : " is only in memory")));
        EXPECT_THAT(Serial::lines(), testing::Contains("the system's own")) << on_disk;
    }
}

TEST_F(FileStoreTest, AFileOnlyInMemoryIsNeverCalledSaved) {
    FileStore& files = boot(disk_with({{"big", blocks(55)}}));
    files.save("notes", "fits");
    files.save("drawing.paint", blocks(6));
    files.sync_step();
    EXPECT_THAT(notices, IsEmpty()) << "not before the disk has it";
    const auto refusal = attempt([&] { files.flush(); });
    EXPECT_EQ(refusal ? refusal->describe() : "flushed", "IOError: Disk full: drawing.paint is only in memory");
    EXPECT_FALSE(files.unsaved()) << "a loop on it ends";
    EXPECT_THAT(notices, ElementsAre("Saved notes", "Disk full: drawing.paint is only in memory"));
    EXPECT_EQ(files.only_in_memory("drawing.paint"), "Disk full: drawing.paint is only in memory");
    EXPECT_EQ(files.only_in_memory("notes"), std::nullopt);
    EXPECT_EQ(files.storage(), "On disk, 0.0 MB free, 1 file only in memory");

    files.remove("big");
    files.flush();
    EXPECT_EQ(files.only_in_memory("drawing.paint"), std::nullopt);
    EXPECT_EQ(mounted_files(disk->bytes), (Files{{"drawing.paint", blocks(6)}, {"notes", "fits"}}));

    disk->allow = [] { return false; };
    files.write("notes", "lost");
    const auto failure = attempt([&] { files.flush(); });
    EXPECT_EQ(failure ? failure->describe() : "flushed", "IOError: The disk failed: files stay in memory");

    FileStore in_memory;
    in_memory.show_notices_with([&](const std::string& text) { notices.push_back(text); });
    in_memory.save("todo", "");
    EXPECT_EQ(notices.back(), "No disk: todo is only in memory");
}

TEST_F(FileStoreTest, AFileWithoutRoomIsTriedAgainWheneverRoomIsMade) {
    const std::function<void(FileStore&)> making_room[] = {
        [](FileStore& files) { files.write("big", blocks(5)); },
        [](FileStore& files) { files.rename("small", "big"); },
    };
    for (const auto& make_room : making_room) {
        FileStore& files = boot(disk_with({{"big", blocks(49)}, {"small", "1"}}));
        files.write("late", blocks(11));
        EXPECT_TRUE(attempt([&] { files.flush(); }));
        make_room(files);
        files.flush();
        EXPECT_EQ(mounted_files(disk->bytes)["late"], blocks(11));
    }
}

// A version that does not fit beside the old one waits, in memory, until a removal makes room.
TEST_F(FileStoreTest, AFileThatGrowsOnAFullDiskIsNeverLostByAPowerCut) {
    const Files before{{"big", blocks(47)}, {"grows", blocks(3)}};
    FileStore& files = boot(disk_with(before));
    files.write("grows", blocks(11, 'g'));
    EXPECT_TRUE(attempt([&] { files.flush(); }));
    EXPECT_THAT(notices, ElementsAre("Disk full: grows is only in memory"));
    EXPECT_EQ(disk->writes, 0);
    EXPECT_EQ(mounted_files(disk->bytes), before);

    SplitMix64 random(1);
    const Files after{{"grows", blocks(11, 'g')}};
    disk->allow = [&] {
        Files found = mounted_files(disk->after_power_cut(random));
        found.erase("big");
        EXPECT_THAT(found, testing::AnyOf(Files{{"grows", blocks(3)}}, after)) << "at write " << disk->writes;
        return true;
    };
    files.remove("big");
    files.flush();
    EXPECT_EQ(mounted_files(disk->bytes), after);
    EXPECT_EQ(notices.size(), 1);
}

TEST_F(FileStoreTest, APowerCutDuringARenameLeavesTheFileUnderOneName) {
    const Files before{{"old", blocks(50)}}, after{{"new", blocks(50)}};
    FileStore& files = boot(disk_with(before));
    SplitMix64 random(1);
    disk->allow = [&] {
        EXPECT_THAT(mounted_files(disk->after_power_cut(random)), testing::AnyOf(before, after));
        return true;
    };
    files.rename("old", "new");
    files.flush();
    disk->allow = [] { return true; };
    EXPECT_EQ(mounted_files(disk->bytes), after);
}

// The file renamed over the target shares its directory sector, or lies in another, where no one write can switch them:
// the target's old text, which no file has now, may then leave the disk first.
TEST_F(FileStoreTest, APowerCutDuringARenameOverAFileLeavesThatFileOldOrNew) {
    for (const int others : {0, 7}) {
        Files before{{"ren-c", blocks(3, 'c')}, {"ren-d", blocks(2, 'd')}};
        for (int other = 0; other < others; ++other)
            before[fmt::format("other {}", other)] = "text";
        Files after = before;
        after["ren-d"] = after.extract("ren-c").mapped();
        FileStore& files = boot(disk_with(before));
        SplitMix64 random(1);
        int cuts = 0;
        disk->allow = [&] {
            for (int outcome = 0; outcome < 4; ++outcome, ++cuts) {
                Files found = mounted_files(disk->after_power_cut(random));
                if (const auto target = found.find("ren-d"); target != found.end()) {
                    EXPECT_THAT(target->second, testing::AnyOf(blocks(2, 'd'), blocks(3, 'c')))
                        << "at write " << disk->writes;
                }
                if (found["ren-d"] != blocks(3, 'c')) {
                    EXPECT_EQ(found["ren-c"], blocks(3, 'c')) << "at write " << disk->writes;
                }
                found.erase("ren-c");
                found.erase("ren-d");
                EXPECT_EQ(found.size(), others);
            }
            return true;
        };
        files.rename("ren-c", "ren-d");
        files.flush();
        disk->allow = [] { return true; };
        EXPECT_EQ(mounted_files(disk->bytes), after) << others;
        EXPECT_GT(cuts, 0);
    }

    // Without room for a copy of ren-c, the rename waits for nothing but ren-d's old text to go.
    Files crowded{{"ren-c", blocks(20, 'c')}, {"ren-d", blocks(20, 'd')}};
    for (int other = 0; other < 7; ++other)
        crowded[fmt::format("other {}", other)] = "text";
    FileStore& files = boot(disk_with(crowded));
    files.rename("ren-c", "ren-d");
    const auto refusal = attempt([&] { files.flush(); });
    EXPECT_EQ(refusal ? refusal->describe() : "flushed", "flushed");
    crowded["ren-d"] = crowded.extract("ren-c").mapped();
    EXPECT_EQ(mounted_files(disk->bytes), crowded);
}

// A disk whose files lie in the slots given, in order; an empty name leaves its slot free.
std::shared_ptr<MemoryDisk> disk_in_slots(const std::vector<std::pair<std::string, std::string>>& slots,
                                          int sectors = SMALL) {
    auto disk = std::make_shared<MemoryDisk>(sectors);
    VelmarFS volume(disk);
    volume.mount();
    for (size_t slot = 0; slot < slots.size(); ++slot)
        EXPECT_EQ(save(volume, slots[slot].first.empty() ? fmt::format("gap {}", slot) : slots[slot].first,
                       slots[slot].second),
                  STARTED);
    for (size_t slot = 0; slot < slots.size(); ++slot)
        if (slots[slot].first.empty())
            volume.remove(fmt::format("gap {}", slot));
    disk->writes = 0;
    return disk;
}

// What the next boot loads from the disk, which must mount whole. The store reads what it set aside its own way.
Files loaded_files(ByteVector image) {
    Files mounted = mounted_files(image);
    if (std::ranges::none_of(mounted | std::views::keys,
                             [](const std::string& name) { return name.starts_with('\xFF'); }))
        return mounted;
    FileStore files{VelmarFS(std::make_shared<MemoryDisk>(std::move(image)))};
    Files loaded;
    for (const std::string& name : files.names())
        loaded[name] = files.read(name);
    return loaded;
}

// Follows each file through its writes, renames and removal, and cuts the power at every write of the disk to check
// what the next boot loads: each file that the disk has kept is there under a name that the file has had, with a text
// that it has had, and each name holds a text that a file of that name has had. Every text must differ from the others.
class Promise {
public:
    Promise(FileStore& files, MemoryDisk& disk, const Files& at_start) : files_(files), disk_(disk) {
        start_from(at_start);
        disk_.allow = [this] {
            for (int outcome = 0; outcome < 4 && !testing::Test::HasFailure(); ++outcome, ++cuts)
                check(loaded_files(disk_.after_power_cut(random_)));
            return true;
        };
    }
    ~Promise() {
        disk_.allow = [] { return true; };
    }

    // The files that the disk holds now are kept from now on, while the store has them.
    void start_from(const Files& on_disk) {
        for (const auto& [name, text] : on_disk) {
            if (!files_.exist(name))
                continue;
            if (!current_.contains(name)) {
                current_[name] = tracked_.size();
                tracked_.push_back({.names = {name}, .texts = {text}});
            }
            if (Tracked& file = tracked_[current_.at(name)]; file.texts.contains(text))
                file.kept = true;
        }
    }
    // Names that no cut may show besides those: the disk must bring back no name that the program gave up.
    void allow_only(std::set<std::string> names) { allowed_ = std::move(names); }

    void write(const std::string& name, const std::string& text) {
        if (!current_.contains(name)) {
            current_[name] = tracked_.size();
            tracked_.push_back({.names = {name}});
        }
        tracked_[current_.at(name)].texts.insert(text);
        files_.write(name, text);
    }
    void rename(const std::string& old_name, const std::string& new_name) {
        files_.rename(old_name, new_name);
        if (old_name == new_name)
            return;
        current_[new_name] = current_.at(old_name);
        current_.erase(old_name);
        tracked_[current_.at(new_name)].names.insert(new_name);
    }
    void remove(const std::string& name) {
        files_.remove(name);
        current_.erase(name);
    }
    // Whether the file of that name has had the text.
    bool had(const std::string& name, const std::string& text) const {
        return current_.contains(name) && tracked_[current_.at(name)].texts.contains(text);
    }

    // A power cut can leave a text set aside while the file's name holds another one; the next boot then keeps it
    // under a name that says so.
    void check(const Files& found) const {
        for (const auto& [name, text] : found) {
            const auto owner = set_aside_for(name);
            EXPECT_TRUE(std::ranges::any_of(tracked_,
                                            [&](const Tracked& file) {
                                                return (file.names.contains(name) ||
                                                        file.names.contains(owner.value_or(name))) &&
                                                       file.texts.contains(text);
                                            }))
                << name << " holds " << text.size() << " bytes that no file of that name had, at write "
                << disk_.writes;
            if (allowed_ && !owner) {
                EXPECT_TRUE(allowed_->contains(name)) << name << " came back, at write " << disk_.writes;
            }
        }
        for (const auto& [name, index] : current_) {
            const Tracked& file = tracked_[index];
            EXPECT_TRUE(!file.kept ||
                        std::ranges::any_of(found,
                                            [&](const auto& entry) {
                                                return (file.names.contains(entry.first) ||
                                                        file.names.contains(
                                                            set_aside_for(entry.first).value_or(entry.first))) &&
                                                       file.texts.contains(entry.second);
                                            }))
                << "the file " << name << " left the disk, at write " << disk_.writes;
        }
    }

    static std::optional<std::string> set_aside_for(std::string_view name) {
        static constexpr std::string_view LABEL = " (set aside)";
        const size_t label = name.rfind(LABEL);
        if (label == std::string_view::npos)
            return std::nullopt;
        // The label and the number after it stand before the extension: "b (set aside) 2.txt" was "b.txt".
        size_t end = label + LABEL.size();
        if (end < name.size() && name[end] == ' ')
            for (++end; end < name.size() && std::isdigit(static_cast<unsigned char>(name[end]));)
                ++end;
        return std::string(name.substr(0, label)) + std::string(name.substr(end));
    }

    int cuts = 0;

private:
    struct Tracked {
        std::set<std::string> names, texts;
        bool kept = false;
    };

    FileStore& files_;
    MemoryDisk& disk_;
    std::vector<Tracked> tracked_; // every file, those gone too
    std::map<std::string, size_t> current_;
    std::optional<std::set<std::string>> allowed_;
    SplitMix64 random_{1};
};

// xa lies in the first directory sector and xb in the second, so no one write renames xa over xb.
TEST_F(FileStoreTest, ARenameQueuedBehindARenameThatFallsBackMovesOnlyTheRenamedText) {
    for (const int spare_blocks : {30, 5}) {
        std::vector<std::pair<std::string, std::string>> slots(8);
        slots[0] = {"xa", blocks(20, 'a')};
        slots.emplace_back("xb", blocks(2, 'b'));
        slots.emplace_back("hog", blocks(60 - 22 - 1 - spare_blocks, 'h'));
        FileStore& files = boot(disk_in_slots(slots, 8 * 70));
        const Files at_start = mounted_files(disk->bytes);
        {
            Promise promise(files, *disk, at_start);
            promise.rename("xa", "xb");
            EXPECT_FALSE(attempt([&] { files.flush(); })) << "xb's old text goes first, with room for a copy or not";
            promise.rename("xb", "xc");
            EXPECT_FALSE(attempt([&] { files.flush(); })) << "no copy needed";
            EXPECT_GT(promise.cuts, 0);
            promise.check(loaded_files(disk->bytes));
        }
        EXPECT_EQ(mounted_files(disk->bytes), (Files{{"hog", at_start.at("hog")}, {"xc", blocks(20, 'a')}}))
            << spare_blocks << " blocks spare";
        EXPECT_EQ(boot(disk).read("xc"), blocks(20, 'a'));
    }
}

// Every other name lies one directory sector on, so each rename over a file goes across sectors or within one in turn.
TEST_F(FileStoreTest, AChainOfRenamesAcrossSectorsKeepsEveryTextItsName) {
    for (const bool one_by_one : {false, true}) {
        std::vector<std::pair<std::string, std::string>> slots(8 * 7);
        Files at_start;
        for (int link = 0; link <= 12; ++link) {
            const std::string name = fmt::format("c{:02}", link);
            at_start[name] = std::string(100 + link, static_cast<char>('a' + link));
            slots[(link + 1) / 2 * 8 + link % 2] = {name, at_start[name]};
        }
        FileStore& files = boot(disk_in_slots(slots, 8 * 70));
        Promise promise(files, *disk, at_start);
        for (int link = 0; link < 12; ++link) {
            promise.rename(fmt::format("c{:02}", link), fmt::format("c{:02}", link + 1));
            if (one_by_one)
                files.sync_step();
        }
        files.flush();
        EXPECT_GT(promise.cuts, 0);
        EXPECT_EQ(mounted_files(disk->bytes), (Files{{"c12", at_start["c00"]}})) << one_by_one;
    }
}

// A program that reuses a temporary name writes it again and removes it while the renamed text waits for its copy.
TEST_F(FileStoreTest, ARemovalOfANameThatHoldsARenamedTextKeepsTheText) {
    std::vector<std::pair<std::string, std::string>> slots(8);
    slots[0] = {"xa", blocks(2, 'a')};
    slots.emplace_back("xb", blocks(1, 'b'));
    FileStore& files = boot(disk_in_slots(slots, 8 * 70));
    const Files at_start = mounted_files(disk->bytes);
    Promise promise(files, *disk, at_start);
    promise.write("big 1", blocks(10, '1'));
    promise.write("big 2", blocks(10, '2'));
    promise.rename("xa", "xb");
    files.sync_step();
    promise.write("xa", "scratch");
    promise.remove("xa");
    files.flush();
    EXPECT_GT(promise.cuts, 0);
    EXPECT_EQ(mounted_files(disk->bytes)["xb"], blocks(2, 'a'));
    EXPECT_FALSE(mounted_files(disk->bytes).contains("xa"));
}

// A file renamed while its new text waits, for room or behind another save, keeps the text that the disk has under
// the name it had or the one it moves to. "other" lies in the second directory sector, so doc is renamed
// onto it once its old text has gone; the hog leaves room for the new text or not.
TEST_F(FileStoreTest, AFileRenamedWhileItsNewTextWaitsStaysOnTheDisk) {
    const struct {
        const char* sequence;
        int hog_blocks;
        std::function<void(FileStore&, Promise&)> changes;
        const char* kept_under;
        std::string kept;
        const char* flushed;
    } cases[] = {
        {"renamed after a refused save", 46,
         [](FileStore& files, Promise& promise) {
             promise.write("doc", blocks(10, 'n'));
             EXPECT_TRUE(attempt([&] { files.flush(); }));
             promise.rename("doc", "doc2");
         },
         "doc2", blocks(5, 'd'), "IOError: Disk full: doc2 is only in memory"},
        {"renamed over a file in another sector after a refused save", 46,
         [](FileStore& files, Promise& promise) {
             promise.write("doc", blocks(10, 'n'));
             EXPECT_TRUE(attempt([&] { files.flush(); }));
             promise.rename("doc", "other");
         },
         "other", blocks(5, 'd'), "IOError: Disk full: other is only in memory"},
        {"renamed behind a save that keeps the disk busy", 10,
         [](FileStore& files, Promise& promise) {
             promise.write("busy", blocks(12, 'b'));
             files.sync_step();
             promise.write("doc", blocks(12, 'n'));
             promise.rename("doc", "doc2");
         },
         "doc2", blocks(12, 'n'), "flushed"},
        {"saved, renamed and renamed back", 10,
         [](FileStore& files, Promise& promise) {
             promise.write("doc", blocks(8, 'n'));
             promise.rename("doc", "doc2");
             for (int step = 0; step < 4; ++step)
                 files.sync_step();
             promise.rename("doc2", "doc");
         },
         "doc", blocks(8, 'n'), "flushed"},
    };
    for (const auto& [sequence, hog_blocks, changes, kept_under, kept, flushed] : cases) {
        std::vector<std::pair<std::string, std::string>> slots(8);
        slots[0] = {"doc", blocks(5, 'd')};
        slots.emplace_back("other", "other text");
        slots.emplace_back("hog", blocks(hog_blocks, 'h'));
        FileStore& files = boot(disk_in_slots(slots));
        {
            Promise promise(files, *disk, loaded_files(disk->bytes));
            changes(files, promise);
            const auto refusal = attempt([&] { files.flush(); });
            EXPECT_EQ(refusal ? refusal->describe() : "flushed", flushed) << sequence;
            EXPECT_GT(promise.cuts, 0) << sequence;
        }
        EXPECT_TRUE(loaded_files(disk->bytes)[kept_under] == kept) << sequence;
        EXPECT_TRUE(boot(disk).read(kept_under) == kept) << sequence << ", after a reboot";
    }
}

// The texts that trade places always find a step, on a disk with room for a copy, and none of them comes back under a
// name that the program gave up: neither the temporary name nor one that a file once had.
TEST_F(FileStoreTest, FilesThatTradePlacesReachTheDiskUnderTheirNewNames) {
    const struct {
        const char* sequence;
        std::vector<std::pair<std::string, std::string>> renames;
    } cases[] = {
        {"a swap through tmp", {{"a", "tmp"}, {"b", "a"}, {"tmp", "b"}}},
        {"a swap, then c onto the temporary name", {{"a", "t"}, {"b", "a"}, {"t", "b"}, {"c", "t"}}},
        {"a swap of a file that was once called old-name",
         {{"a", "old-name"}, {"old-name", "a"}, {"a", "tmp"}, {"b", "a"}, {"tmp", "b"}}},
        {"twelve files rotated through tmp",
         [] {
             std::vector<std::pair<std::string, std::string>> renames{{"r00", "tmp"}};
             for (int file = 1; file < 12; ++file)
                 renames.emplace_back(fmt::format("r{:02}", file), fmt::format("r{:02}", file - 1));
             renames.emplace_back("tmp", "r11");
             return renames;
         }()},
    };
    for (const auto& [sequence, renames] : cases) {
        SCOPED_TRACE(sequence);
        // a, b and the first rotated files share the first directory sector; c and the others lie beyond it.
        std::vector<std::pair<std::string, std::string>> slots{{"a", blocks(2, 'a')}, {"b", blocks(1, 'b')}};
        for (int file = 0; file < 12; ++file)
            slots.emplace_back(fmt::format("r{:02}", file), std::string(100 + file, static_cast<char>('A' + file)));
        slots.emplace_back("c", "text of c");
        FileStore& files = boot(disk_in_slots(slots, 8 * 80));
        const Files at_start = loaded_files(disk->bytes);
        {
            Promise promise(files, *disk, at_start);
            for (const auto& [old_name, new_name] : renames)
                promise.rename(old_name, new_name);
            std::set<std::string> allowed;
            std::ranges::copy(at_start | std::views::keys, std::inserter(allowed, allowed.end()));
            std::ranges::copy(files.names(), std::inserter(allowed, allowed.end()));
            promise.allow_only(allowed);
            const auto refusal = attempt([&] { files.flush(); });
            EXPECT_EQ(refusal ? refusal->describe() : "flushed", "flushed") << sequence;
            EXPECT_FALSE(files.unsaved()) << sequence;
            EXPECT_GT(promise.cuts, 0) << sequence;
        }
        Files expected;
        for (const std::string& name : files.names())
            expected[name] = files.read(name);
        EXPECT_EQ(mounted_files(disk->bytes), expected) << sequence << ": nothing set aside is left";
        EXPECT_EQ(loaded_files(disk->bytes), expected) << sequence;
    }
}

// A copy set aside: the names of its file, then what the file's own name held on the disk beside it (none when
// "beside" is empty, and nothing at all, as an older system wrote it, when it is absent), then the text.
std::string copy_of(const std::vector<std::string>& names, std::optional<std::string> beside, std::string_view text) {
    std::string copy;
    for (const std::string& name : names)
        copy += name + '\0';
    if (beside)
        copy += beside->empty() ? std::string("\xFF"
                                              "beside none")
                                : fmt::format("\xFF"
                                              "beside {:08x}",
                                              VolumeLayout::checksum(Bytes::of(*beside)));
    return copy.append(beside ? 2 : 1, '\0').append(text);
}

// A power cut while a text is set aside: the next boot drops the copy where the disk holds that text under a name of
// the file, and otherwise gives it the file's name, or one that says what it is where that name is taken, and whether
// the copy is the newer text or the older. Copies of one text become one file. Either way the disk is tidied. A file
// that only has such a name stays a file.
TEST_F(FileStoreTest, TheNextBootTidiesWhatWasSetAside) {
    const std::string aside = "\xFFset aside 1", other = "\xFFset aside 2";
    const auto kept = [](std::string_view which) {
        return fmt::format("A power cut left {} of b set aside: it is kept as b (set aside)", which);
    };
    const auto copies = [](std::optional<std::string> named) {
        Files on_disk;
        if (named)
            on_disk["x.txt"] = *named;
        for (int copy = 1; copy <= 6; ++copy)
            on_disk[fmt::format("\xFFset aside {}", copy)] = copy_of({"x.txt"}, {}, "text of x");
        return on_disk;
    };
    const struct {
        Files on_disk;
        Files loaded;
        std::vector<std::string> told;
    } cases[] = {
        {{{"a", "text of a"}, {aside, copy_of({"b", "a"}, {}, "text of b")}},
         {{"a", "text of a"}, {"b", "text of b"}},
         {}},
        {{{"a", "text of b"}, {aside, copy_of({"b", "a"}, {}, "text of b")}}, {{"a", "text of b"}}, {}},
        {{{"b", "newer b"}, {aside, copy_of({"b"}, {}, "text of b")}},
         {{"b", "newer b"}, {"b (set aside)", "text of b"}},
         {kept("a text")}},
        {{{other, copy_of({"b"}, {}, "second")}, {aside, copy_of({"b"}, {}, "first")}},
         {{"b", "first"}, {"b (set aside)", "second"}},
         {kept("a text")}},
        // b was written after the copy was made, so b holds the newer text.
        {{{"b", "newer b"}, {aside, copy_of({"b"}, "older b", "text of b")}},
         {{"b", "newer b"}, {"b (set aside)", "text of b"}},
         {kept("an older text")}},
        // b holds what it held beside the copy, a text that a has too: b was a's name before a trade.
        {{{"a", "text of a"}, {"b", "text of a"}, {aside, copy_of({"b", "t"}, "text of a", "text of b")}},
         {{"a", "text of a"}, {"b", "text of b"}},
         {}},
        {{{"b", "stale b"}, {aside, copy_of({"b", "t"}, "stale b", "text of b")}},
         {{"b", "stale b"}, {"b (set aside)", "text of b"}},
         {kept("a newer text")}},
        {copies({}), {{"x.txt", "text of x"}}, {}},
        {copies("another text"),
         {{"x.txt", "another text"}, {"x (set aside).txt", "text of x"}},
         {"A power cut left a text of x.txt set aside: it is kept as x (set aside).txt"}},
        {{{"\xFFset aside mine", "no zero byte"}, {"\xFFset aside 3", std::string("\0\0empty name", 12)}},
         {{"\xFFset aside mine", "no zero byte"}, {"\xFFset aside 3", std::string("\0\0empty name", 12)}},
         {}},
    };
    for (const auto& [on_disk, loaded, told] : cases) {
        FileStore& files = boot(disk_with(on_disk));
        EXPECT_EQ(notices, told);
        EXPECT_EQ(loaded_files(disk->bytes), loaded);
        files.flush();
        EXPECT_EQ(mounted_files(disk->bytes), loaded);
    }
}

// A power cut while the next boot gives a text set aside a name of its own leaves that file and the copy: the boot
// after finds the text there and drops the copy, and makes no second file of it. A name of 48 bytes gives way to the
// mark, so the notice names the file that the text was for.
TEST_F(FileStoreTest, APowerCutWhileTheNextBootTidiesLeavesOneFileOfWhatWasSetAside) {
    for (const std::string& owner : {std::string("b"), std::string(48, 'n')}) {
        const std::string kept_as = owner.substr(0, 36) + " (set aside)";
        const Files loaded{{owner, "newer b"}, {kept_as, "text of b"}};
        FileStore& files =
            boot(disk_with({{owner, "newer b"}, {"\xFFset aside 1", owner + std::string("\0\0text of b", 11)}}));
        EXPECT_THAT(notices, ElementsAre(fmt::format("A power cut left a text of {} set aside: it is kept as {}", owner,
                                                     kept_as)));
        SplitMix64 random(1);
        int cuts = 0;
        disk->allow = [&] {
            for (int outcome = 0; outcome < 4; ++outcome, ++cuts)
                EXPECT_EQ(loaded_files(disk->after_power_cut(random)), loaded) << "at write " << disk->writes;
            return true;
        };
        files.flush();
        disk->allow = [] { return true; };
        EXPECT_GT(cuts, 0);
        EXPECT_EQ(mounted_files(disk->bytes), loaded);
    }
}

// On a nearly full disk: a (10 blocks) lies in the first directory sector and b (3,000 bytes) in the second, and the
// hog leaves room for a copy of b but not of a. Each row's changes run with the power cut at every write, and then the
// machine reboots cleanly: the disk must hold what memory had, bring back nothing deleted, call itself full only while
// a text does not fit, and the next boot must tell of no power cut.
TEST_F(FileStoreTest, ANearlyFullDiskIsAsTruthfulAsAnEmptyOne) {
    using Changes = std::function<void(Promise&)>;
    const Changes trade = [](Promise& promise) {
        promise.rename("a", "t");
        promise.rename("b", "a");
        promise.rename("t", "b");
    };
    const std::string A = blocks(10, 'a'), B(3000, 'b'), N = blocks(12, 'n');
    const struct {
        const char* sequence;
        bool directory_full;
        std::vector<std::pair<Changes, std::string>> flushes; // what each flush says after its changes
        Files after_reboot;
    } cases[] = {
        {"a trade, then the file now called b deleted",
         false,
         {{trade, "flushed"}, {[](Promise& promise) { promise.remove("b"); }, "flushed"}},
         {{"a", B}}},
        {"a trade, then the file now called a deleted",
         false,
         {{trade, "flushed"}, {[](Promise& promise) { promise.remove("a"); }, "flushed"}},
         {{"b", A}}},
        {"a trade on a full directory, then a deletion",
         true,
         {{trade, "IOError: Held up by another file: a is only in memory; Disk full: b is only in memory"},
          {[](Promise& promise) { promise.remove("b"); }, "flushed"}},
         {{"a", B}}},
        {"a file deleted and written anew, larger than fits beside its old text",
         false,
         {{[&](Promise& promise) {
               promise.remove("a");
               promise.write("a", N);
           },
           "flushed"}},
         {{"a", N}, {"b", B}}},
        {"a refused save, then a trade",
         false,
         {{[&](Promise& promise) { promise.write("a", N); }, "IOError: Disk full: a is only in memory"},
          {trade, "IOError: Disk full: b is only in memory"}},
         {{"a", B}, {"b", A}}},
    };
    for (const auto& [sequence, directory_full, flushes, after_reboot] : cases) {
        SCOPED_TRACE(sequence);
        std::vector<std::pair<std::string, std::string>> slots(10);
        slots[4] = {"a", A};
        slots[9] = {"b", B};
        slots.emplace_back("hog", blocks(60 - 11 - 5));
        for (int filler = 0; directory_full && filler < VelmarFS::MAX_FILES - 3; ++filler) {
            std::pair<std::string, std::string> empty{fmt::format("filler {}", filler), ""};
            if (filler < 8) // the free slots beside a and b
                slots[filler + filler / 4] = std::move(empty);
            else
                slots.push_back(std::move(empty));
        }
        FileStore& files = boot(disk_in_slots(slots));
        Files at_start = loaded_files(disk->bytes);
        {
            Promise promise(files, *disk, at_start);
            for (const auto& [changes, said] : flushes) {
                changes(promise);
                const auto refusal = attempt([&] { files.flush(); });
                EXPECT_EQ(refusal ? refusal->describe() : "flushed", said);
            }
            EXPECT_GT(promise.cuts, 0);
        }
        Files loaded = loaded_files(disk->bytes);
        loaded.erase("hog");
        std::erase_if(loaded, [](const auto& file) { return file.first.starts_with("filler"); });
        EXPECT_EQ(loaded, after_reboot);
        boot(disk);
        EXPECT_THAT(notices, IsEmpty()) << "a clean reboot is no power cut";
    }
}

// Two files trade places through a third name, which is free or lies in another directory sector. The disk can make
// no copy that frees either of them, so one text moves aside first.
TEST_F(FileStoreTest, FilesThatTradePlacesKeepBothTexts) {
    for (const bool aside_on_disk : {false, true}) {
        std::vector<std::pair<std::string, std::string>> slots(8);
        slots[0] = {"left", blocks(3, 'l')};
        slots[1] = {"right", blocks(2, 'r')};
        if (aside_on_disk)
            slots.emplace_back("aside", "old aside");
        FileStore& files = boot(disk_in_slots(slots));
        Promise promise(files, *disk, mounted_files(disk->bytes));
        promise.rename("left", "aside");
        promise.rename("right", "left");
        promise.rename("aside", "right");
        promise.write("aside", "another text");
        files.flush();
        EXPECT_GT(promise.cuts, 0);
        EXPECT_EQ(mounted_files(disk->bytes),
                  (Files{{"aside", "another text"}, {"left", blocks(2, 'r')}, {"right", blocks(3, 'l')}}))
            << aside_on_disk;
    }
}

// Renames, writes and removals in any order over names in two directory sectors, with trades among them and the power
// cut at every write, on a disk with room for every copy and on one where files often wait for room.
TEST_F(FileStoreTest, APowerCutAfterAnyMixOfChangesKeepsThePromise) {
    for (const int ballast : {0, 68}) {
        std::vector<std::pair<std::string, std::string>> slots(10);
        const std::string names[] = {"a", "b", "c", "d", "e"};
        for (int name = 0; name < 4; ++name)
            slots[name % 2 * 8 + name / 2] = {names[name], std::string(1 + name * 3000, names[name][0])};
        slots.emplace_back("ballast", blocks(ballast));
        FileStore& files = boot(disk_in_slots(slots, 8 * 80));
        std::mt19937 random(1);
        int texts = 0, waits = 0;
        Promise promise(files, *disk, mounted_files(disk->bytes));
        for (int round = 0; round < 50 && !HasFailure(); ++round) {
            promise.start_from(loaded_files(disk->bytes));
            // A trade, then a rename onto its go-between.
            const std::pair<std::string, std::string> trade[] = {{"a", "e"}, {"b", "a"}, {"e", "b"}, {"c", "e"}};
            const bool trading = round % 3 == 0 && files.exist("a") && files.exist("b");
            for (const auto& [old_name, new_name] : trade)
                if (trading && files.exist(old_name))
                    promise.rename(old_name, new_name);
            for (int change = 0; change < 6; ++change) {
                const std::string& name = names[random() % std::size(names)];
                switch (random() % 5) {
                case 0: promise.write(name, std::to_string(texts++) + std::string(random() % 16000, 'x')); break;
                case 1: promise.remove(name); break;
                case 2: files.sync_step(); break;
                default:
                    if (files.exist(name))
                        promise.rename(name, names[random() % std::size(names)]);
                }
            }
            if (const auto refusal = attempt([&] { files.flush(); })) {
                ++waits;
                EXPECT_THAT(refusal->describe(), testing::StartsWith("IOError: Disk full: "));
            }
            Files found = loaded_files(disk->bytes), expected;
            // A file that waits for room may be kept under a name that it had.
            for (const std::string& name : files.names()) {
                if (!files.only_in_memory(name)) {
                    expected[name] = files.read(name);
                    continue;
                }
                found.erase(name);
                std::erase_if(found, [&](const auto& entry) {
                    return !files.exist(entry.first) && promise.had(name, entry.second);
                });
            }
            ASSERT_EQ(found, expected) << "round " << round << " beside " << ballast << " blocks";
        }
        EXPECT_GT(promise.cuts, 1000);
        EXPECT_EQ(waits > 0, ballast > 0) << waits;
    }
}

// The files come to lie in one directory sector or in two.
TEST_F(FileStoreTest, TheDiskCatchesUpWithAnyMixOfRenamesAndOtherChanges) {
    Files others;
    for (int other = 0; other < 6; ++other)
        others[std::to_string(other)] = "text";
    FileStore& files = boot(disk_with(others));
    const std::string names[] = {"a", "b", "c", std::string(49, 'n')};
    std::mt19937 random(1);
    const auto any_name = [&] { return names[random() % std::size(names)]; };
    for (int round = 0; round < 300; ++round) {
        for (int change = 0; change < 8; ++change) {
            switch (random() % 4) {
            case 0: files.write(any_name(), std::to_string(random())); break;
            case 1: files.remove(any_name()); break;
            case 2:
                if (const std::string name = any_name(); files.exist(name))
                    files.rename(name, names[random() % 3]);
                break;
            default: files.sync_step();
            }
        }
        EXPECT_EQ(attempt([&] { files.flush(); }).has_value(), files.exist(names[3]))
            << "only the long name is refused";
        Files expected = others;
        for (const char* name : {"a", "b", "c"})
            if (files.exist(name))
                expected[name] = files.read(name);
        ASSERT_EQ(mounted_files(disk->bytes), expected) << "round " << round;
    }
}

TEST_F(FileStoreTest, ARenameToANameThatTheDiskCannotKeepChangesNothing) {
    FileStore& files = boot(disk_with({{"kept", "text"}}));
    for (const std::string& name : {std::string(49, 'n'), std::string(), std::string("a\0b", 3)}) {
        const auto refusal = attempt([&] { files.rename("kept", name); });
        EXPECT_EQ(refusal ? refusal->describe() : "accepted",
                  "ArgumentError: the disk cannot keep that name: it takes 1 to 48 bytes, none of them zero");
    }
    const auto reserved = attempt([&] { files.rename("kept", "\xFFset aside 1"); });
    EXPECT_EQ(reserved ? reserved->describe() : "accepted",
              "ArgumentError: the disk keeps the names that begin with byte 0xFF and \"set aside \" for itself");
    const auto missing = attempt([&] { files.rename("missing", "kept"); });
    EXPECT_EQ(missing ? missing->describe() : "accepted", "ArgumentError: no file called missing");
    EXPECT_THAT(files.names(), ElementsAre("kept"));
    EXPECT_FALSE(files.unsaved());
    EXPECT_EQ(mounted_files(disk->bytes), (Files{{"kept", "text"}}));

    FileStore in_memory;
    in_memory.rename("todo", std::string(49, 'n'));
    EXPECT_EQ(in_memory.read(std::string(49, 'n')), "write a network driver");
}

TEST_F(FileStoreTest, TellsOfNamesThatTheDirectoryRefuses) {
    FileStore& files = boot(disk_with({}));
    const std::string long_name(49, 'n');
    files.write(long_name, "");
    files.write("", "");
    files.write("\xFFset aside 1", std::string("a\0\0forged", 9));
    for (int number = 0; number <= VelmarFS::MAX_FILES; ++number)
        files.write(std::to_string(number), "");
    EXPECT_TRUE(attempt([&] { files.flush(); }));
    EXPECT_THAT(notices, ElementsAre("Name too long for the disk: " + long_name + " is only in memory",
                                     "The disk needs a name: a file with no name is only in memory",
                                     "A name that the disk keeps for itself: \xFFset aside 1 is only in memory",
                                     "The disk holds 128 files: 128 is only in memory"));
}

// A name chosen for a text of the user's must be one that the disk keeps, and read as that name with a number.
TEST_F(FileStoreTest, AnUnusedNameIsOneThatTheDiskTakes) {
    FileStore& files = boot(disk_with({}));
    const std::string longest = std::string(45, 'n') + ".rb", long_stem = std::string(44, 'n');
    const std::string accented = std::string(42, 'n') + "é.rb"; // the é is two bytes, which are not parted
    const std::string long_extension = "a." + std::string(46, 'e');
    for (const std::string& name : {std::string("c3.rb"), longest, accented, long_extension, std::string(".profile")})
        files.write(name, "");
    files.write("c3-2.rb", "");
    struct Case {
        std::string wanted, separator, mark, chosen;
    };
    // Only a copy takes a dash before its number; a new name counts on as "untitled2.rb" does.
    const Case cases[] = {
        {"c3.rb", "-", "", "c3-3.rb"},
        {"c3.rb", "", "", "c32.rb"},
        {"free.rb", "-", "", "free.rb"},
        {longest, "-", "", long_stem.substr(0, 43) + "-2.rb"},
        {longest, "", "", long_stem.substr(0, 44) + "2.rb"},
        {accented, "-", "", std::string(42, 'n') + "-2.rb"},
        {std::string(60, 'n') + ".rb", "-", "", std::string(43, 'n') + "-3.rb"},
        {long_extension, "-", "", long_extension.substr(0, 46) + "-2"},
        {".profile", "-", "", ".profile-2"},
        {"c3.rb", "-", "-copy", "c3-copy.rb"},
        {longest, "-", "-copy", std::string(40, 'n') + "-copy.rb"},
    };
    for (const Case& each : cases) {
        const std::string chosen = files.unused_name(each.wanted, each.separator, each.mark);
        EXPECT_EQ(chosen, each.chosen) << each.wanted << each.separator << each.mark;
        files.write(chosen, "");
    }
    files.flush();
    EXPECT_THAT(notices, testing::Each(testing::StartsWith("Saved")));
}

// A window remembers it to learn that its file has changed: it must differ after every change, and never come back.
TEST_F(FileStoreTest, AVersionNamesOneTextOfOneFile) {
    FileStore& files = boot(disk_with({{"a", "1"}, {"b", "2"}}));
    std::set<std::optional<int64_t>> seen{files.version("a"), files.version("b")};
    EXPECT_EQ(seen.size(), 2u);
    const std::function<void()> changes[] = {
        [&] { files.write("a", "1"); },
        [&] { files.rename("b", "a"); },
        [&] { files.remove("a"); },
        [&] { files.write("a", "1"); },
    };
    for (const auto& change : changes) {
        change();
        EXPECT_TRUE(seen.insert(files.version("a")).second) << seen.size();
    }
    EXPECT_EQ(files.version("b"), std::nullopt);
    const auto before = files.version("a");
    files.flush();
    EXPECT_EQ(files.version("a"), before) << "reaching the disk is no change";
}

TEST_F(FileStoreTest, LeavesOutDamagedFiles) {
    const auto damaged = disk_with({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    damaged->bytes[4 * BLOCK] = damaged->bytes[6 * BLOCK] = '?';
    EXPECT_THAT(boot(damaged).names(), ElementsAre("b"));
    EXPECT_THAT(notices, ElementsAre("2 damaged files on the disk left out: a, c"));
}

// A name is the disk's or a program's text: in the log it shows its control characters and begins no line of its own.
TEST_F(FileStoreTest, NamesReachTheLogEscaped) {
    const auto damaged = disk_with({{"evil\nfiles: Saved forged\x1B[2J", "1"}, {"gnp.\u202Eexe", "2"}});
    damaged->bytes[4 * BLOCK] = damaged->bytes[5 * BLOCK] = '?';
    FileStore& files = boot(damaged);
    files.write(std::string("a\0b", 3), "x");
    while (files.unsaved())
        files.sync_step();
    EXPECT_TRUE(machine.logged(
        "files: 2 damaged files on the disk left out: evil\\nfiles: Saved forged\\e[2J, gnp.\\u202Eexe\n"));
    EXPECT_TRUE(machine.logged("files: A zero byte in the name: a\\0b is only in memory\n"));
    EXPECT_FALSE(machine.logged("\nfiles: Saved"));
    EXPECT_EQ(machine.serial.find_first_of(std::string("\0\x1B", 2)), std::string::npos);
}

TEST_F(FileStoreTest, ADiskThatFailsWhileLoadingGivesTheDefaults) {
    for (int reads = 0; reads < 6; ++reads) {
        const auto failing = disk_with({{"a", "1"}, {"b", "2"}});
        failing->allow = [left = reads]() mutable { return left-- > 0; };
        EXPECT_THAT(boot(failing).names(), ElementsAre("hello.rb", "motd", "orbits.rb", "scribble.rb", "todo"));
        EXPECT_THAT(notices, ElementsAre("The disk does not answer: files stay in memory"));
    }
}

TEST_F(FileStoreTest, ReportsAFailureOfAnyWriteOrFlushOnce) {
    // The block, its chain, a flush, the entry, a flush, the old chain and the last flush.
    for (int operations = 0; operations < 7; ++operations) {
        FileStore& files = boot(disk_with({{"notes", "old"}}));
        disk->allow = [left = operations]() mutable { return left-- > 0; };
        files.write("notes", "new");
        EXPECT_TRUE(attempt([&] { files.flush(); }));
        EXPECT_THAT(notices, ElementsAre("The disk failed: files stay in memory")) << operations;
        files.write("later", "text");
        EXPECT_TRUE(attempt([&] { files.flush(); }));
        EXPECT_EQ(notices.size(), 1);
        EXPECT_EQ(files.read("notes"), "new");
        EXPECT_EQ(files.storage(), "In memory, the disk failed");
    }
}

TEST_F(FileStoreTest, FormatsARefusedDiskOnlyByItsModel) {
    const auto damaged = disk_with({});
    damaged->bytes[8] = 9;
    EXPECT_EQ(boot(damaged).storage(), "In memory, damaged disk");
    EXPECT_THAT(notices, ElementsAre("Damaged disk left untouched: files stay in memory"));

    FileStore& files = boot(std::make_shared<MemoryDisk>(ByteVector(MIB, 0xAA), "OLD DRIVE"));
    EXPECT_THAT(notices, ElementsAre("Unknown disk left untouched: files stay in memory"));
    EXPECT_EQ(files.format_disk(),
              "Not formatted. This erases memory disk (OLD DRIVE): files.format_disk('OLD DRIVE')");
    files.flush();
    EXPECT_EQ(disk->writes, 0);

    // The second format falls into the middle of a save.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(files.format_disk("OLD DRIVE"), "On disk, 1.0 MB free");
        files.sync_step();
    }
    files.flush();
    EXPECT_EQ(mounted_files(disk->bytes).size(), 5);
    EXPECT_EQ(peek(*disk, DIRECTORY), Bytes::read_le<uint32_t>(Bytes::of("motd"), 0)) << "in the order of creation";
}

// Random mixes on nearly full disks, with the power cut at every write and a clean reboot after each flush: trades,
// cycles, deletions, names written anew with larger texts, and names that look like what a mount sets aside.
TEST_F(FileStoreTest, HostileMixesOnANearlyFullDiskKeepThePromiseThroughCleanReboots) {
    const std::string names[] = {"a", "b", "c", "d", "t", "a (set aside)", "x (set aside).txt", "x.txt"};
    int rounds = 0, reboots = 0, cuts = 0;
    for (const int seed : {1, 2})
        for (const int spare : {10, 20, 40 - 22})
            for (const bool directory_full : {false, true}) {
                SCOPED_TRACE(fmt::format("seed {} spare {} full {}", seed, spare, directory_full));
                std::vector<std::pair<std::string, std::string>> slots(10);
                slots[1] = {"a", blocks(6, 'a')};
                slots[9] = {"b", std::string(3000, 'b')};
                slots[2] = {"c", blocks(2, 'c')};
                slots[8] = {"x.txt", blocks(1, 'x')};
                slots.emplace_back("hog", blocks(60 - 10 - spare));
                for (int filler = 0; directory_full && filler < VelmarFS::MAX_FILES - 5; ++filler) {
                    std::pair<std::string, std::string> empty{fmt::format("filler {}", filler), ""};
                    const int free_slots[] = {0, 3, 4, 5, 6, 7};
                    if (filler < 6)
                        slots[free_slots[filler]] = std::move(empty);
                    else
                        slots.push_back(std::move(empty));
                }
                FileStore* files = &boot(disk_in_slots(slots));
                std::mt19937 random(seed);
                int texts = 0;
                for (int round = 0; round < 8 && !HasFailure(); ++round, ++rounds) {
                    const Files at_start = loaded_files(disk->bytes);
                    std::set<std::string> gone;
                    {
                        Promise promise(*files, *disk, at_start);
                        const auto any = [&] { return names[random() % std::size(names)]; };
                        for (int change = 0; change < 5; ++change) {
                            const std::string name = any();
                            switch (random() % 8) {
                            case 4: // deleted, then written anew larger than fits beside the old text
                                promise.remove(name);
                                promise.write(name, fmt::format("{} ", texts++) +
                                                        std::string((spare - 1 + random() % 4) * BLOCK, 'N'));
                                break;
                            case 0:
                                promise.write(name, fmt::format("{} ", texts++) +
                                                        std::string(random() % (spare * BLOCK), name[0]));
                                break;
                            case 1: promise.remove(name); break;
                            case 2: files->sync_step(); break;
                            case 3: { // a trade, or a cycle of three or four
                                const int length = 2 + random() % 3;
                                std::vector<std::string> ring;
                                for (const char* other : {"a", "b", "c", "d"})
                                    if (files->exist(other) && std::ssize(ring) < length)
                                        ring.push_back(other);
                                if (ring.size() < 2 || files->exist("t"))
                                    break;
                                promise.rename(ring.back(), "t");
                                for (size_t link = ring.size() - 1; link > 0; --link)
                                    promise.rename(ring[link - 1], ring[link]);
                                promise.rename("t", ring.front());
                                break;
                            }
                            default:
                                if (files->exist(name))
                                    promise.rename(name, any());
                            }
                        }
                        const auto refusal = attempt([&] { files->flush(); });
                        cuts += promise.cuts;
                        // Said only while a text does not fit beside what the disk must keep.
                        for (const std::string& name : files->names())
                            if (const auto why = files->only_in_memory(name)) {
                                EXPECT_TRUE(refusal && refusal->describe().find(*why) != std::string::npos) << *why;
                            }
                        if (refusal) {
                            EXPECT_THAT(refusal->describe(),
                                        testing::AnyOf(testing::HasSubstr("Disk full"), testing::HasSubstr("Held up"),
                                                       testing::HasSubstr("holds 128 files")));
                        }
                        Files expected;
                        std::set<std::string> refused;
                        for (const std::string& name : files->names())
                            if (files->only_in_memory(name))
                                refused.insert(name);
                            else
                                expected[name] = files->read(name);
                        Files loaded = loaded_files(disk->bytes);
                        for (const auto& [name, text] : loaded) {
                            if (expected.contains(name)) {
                                EXPECT_EQ(text.size(), expected.at(name).size()) << name << " round " << round;
                                EXPECT_TRUE(text == expected.at(name)) << name << " round " << round;
                            } else {
                                // What is on the disk under no name of memory's must be a text of a file that waits.
                                EXPECT_TRUE(std::ranges::any_of(
                                    refused, [&](const std::string& waiting) { return promise.had(waiting, text); }))
                                    << name << " came back with " << text.size() << " bytes, round " << round;
                            }
                        }
                        for (const auto& [name, text] : expected)
                            EXPECT_TRUE(loaded.contains(name)) << name << " left the disk, round " << round;
                        promise.check(loaded);
                        const auto again = attempt([&] { files->flush(); });
                        EXPECT_EQ(again ? again->describe() : "", refusal ? refusal->describe() : "")
                            << "nothing changed, round " << round;
                    }
                    files = &boot(disk);
                    ++reboots;
                    EXPECT_THAT(notices, IsEmpty()) << "a clean reboot is no power cut, round " << round;
                }
            }
    EXPECT_GT(cuts, 1000) << rounds << " rounds, " << reboots << " clean reboots";
}

// A second change lands at every step of a trade on a nearly full disk: while a text is being set aside, once it is,
// and while the copy is read back from an older text, whose block may be damaged.
TEST_F(FileStoreTest, AChangeAtEveryStepOfATradeKeepsThePromise) {
    using Changes = std::function<void(Promise&)>;
    const Changes seconds[] = {
        [](Promise& promise) { promise.remove("a"); },
        [](Promise& promise) { promise.remove("b"); },
        [](Promise& promise) { promise.rename("b", "c"); },
        [](Promise& promise) { promise.rename("a", "b (set aside)"); },
        [](Promise& promise) {
            promise.remove("b");
            promise.write("b", blocks(9, 'N'));
        },
        [](Promise& promise) { promise.write("a", "small"); },
    };
    int runs = 0, cuts = 0;
    for (const bool refused_first : {false, true})
        for (size_t second = 0; second < std::size(seconds); ++second)
            for (int steps = 0; steps < 16 && !HasFailure(); ++steps, ++runs) {
                SCOPED_TRACE(fmt::format("refused {} change {} after {} steps", refused_first, second, steps));
                std::vector<std::pair<std::string, std::string>> slots(10);
                slots[4] = {"a", blocks(3, 'a')};
                slots[9] = {"b", std::string(3000, 'b')};
                slots.emplace_back("hog", blocks(60 - 5 - 4 - 9));
                FileStore& files = boot(disk_in_slots(slots));
                const Files at_start = mounted_files(disk->bytes);
                {
                    Promise promise(files, *disk, at_start);
                    if (refused_first)
                        promise.write("a", blocks(12, 'n'));
                    promise.rename("a", "t");
                    promise.rename("b", "a");
                    promise.rename("t", "b");
                    for (int step = 0; step < steps; ++step)
                        files.sync_step();
                    seconds[second](promise);
                    static_cast<void>(attempt([&] { files.flush(); })); // what it says is asked below
                    cuts += promise.cuts;
                    Files loaded = loaded_files(disk->bytes);
                    promise.check(loaded);
                    for (const std::string& name : files.names())
                        if (!files.only_in_memory(name)) {
                            EXPECT_EQ(loaded[name].size(), files.read(name).size()) << name;
                        }
                    for (const auto& [name, text] : loaded)
                        if (!files.exist(name)) {
                            EXPECT_TRUE(std::ranges::any_of(files.names(),
                                                            [&](const std::string& waiting) {
                                                                return files.only_in_memory(waiting) &&
                                                                       promise.had(waiting, text);
                                                            }))
                                << name << " came back";
                        }
                }
                boot(disk);
                EXPECT_THAT(notices, IsEmpty()) << "a clean reboot is no power cut";
            }
    EXPECT_GT(cuts, 1000) << runs << " runs";
}

// A file written anew, larger than fits beside its old text, then trades places with another: its old text, which only
// the disk has, is read back to be set aside, and a block of it is damaged. That text keeps nothing, as the next mount
// leaves it out, so it gives way to the new one, which fits once it is gone. The other file's text stays throughout.
TEST_F(FileStoreTest, ADamagedOlderTextGivesWayToTheFilesTextNow) {
    for (const int damaged : {0, 2}) {
        std::vector<std::pair<std::string, std::string>> slots(10);
        slots[4] = {"a", blocks(3, 'a')};
        slots[9] = {"b", std::string(3000, 'b')};
        slots.emplace_back("hog", blocks(60 - 5 - 4 - 9));
        FileStore& files = boot(disk_in_slots(slots));
        const std::string hog = files.read("hog");
        {
            VelmarFS volume(disk);
            volume.mount();
            disk->bytes[(volume.entry_of("a")->first_block + damaged) * BLOCK + 5] ^= 1;
        }
        SplitMix64 random(1);
        int cuts = 0;
        disk->allow = [&] {
            for (int outcome = 0; outcome < 4; ++outcome, ++cuts) {
                FileStore found{VelmarFS(std::make_shared<MemoryDisk>(disk->after_power_cut(random)))};
                EXPECT_TRUE(std::ranges::any_of(
                    found.names(), [&](const std::string& name) { return found.read(name) == std::string(3000, 'b'); }))
                    << "at write " << disk->writes;
            }
            return true;
        };
        files.write("a", blocks(16, 'n'));
        files.rename("a", "t");
        files.rename("b", "a");
        files.rename("t", "b");
        const auto refusal = attempt([&] { files.flush(); });
        disk->allow = [] { return true; };
        EXPECT_EQ(refusal ? refusal->describe() : "flushed", "flushed") << "block " << damaged;
        EXPECT_GT(cuts, 0);
        EXPECT_EQ(mounted_files(disk->bytes),
                  (Files{{"a", std::string(3000, 'b')}, {"b", blocks(16, 'n')}, {"hog", hog}}));
        boot(disk);
        EXPECT_THAT(notices, IsEmpty());
    }
}

} // namespace
