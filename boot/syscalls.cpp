#include "boot/syscalls.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#include <asm/prctl.h>
#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/times.h>
#include <sys/uio.h>
#include <termios.h>

#include "boot/com1.h"
#include "boot/paging.h"
#include "boot/process.h"
#include "boot/traps.h"

extern "C" void syscall_entry();

// The caller's registers, as syscall_entry has pushed them.
struct SystemCall {
    uint64_t arguments[6];
    uint64_t number;
};

namespace Syscalls {
namespace {

// A value, or a negated error number.
using Result = int64_t;

constexpr uint32_t STAR_MSR = 0xC0000081, LSTAR_MSR = 0xC0000082, SFMASK_MSR = 0xC0000084, FS_BASE_MSR = 0xC0000100;
constexpr uint64_t KERNEL_SELECTORS = 0x08ull << 32, TRAP_INTERRUPT_AND_DIRECTION_FLAGS = 0x700;

constexpr int STANDARD_OUTPUT = 1, STANDARD_ERROR = 2, NULL_DEVICE = 3, FIRST_EVENT = 4;
constexpr Ticks TICKS_A_SECOND = 100;
// What the serial line sends of standard error in one call, with interrupts off: a millisecond or so under emulation,
// a tick or two on a real line. The caller comes back for the rest, so a long text keeps no other task waiting.
constexpr int64_t SERIAL_AT_ONCE = 512;
constexpr long NANOSECONDS_A_TICK = 10'000'000, MICROSECONDS_A_TICK = 10'000;

// What programs' code leaves free: the floor below which only the system's own code is given memory, so that the
// desktop has it for its own work whatever the programs hold (a Terminal that the user opens among it).
constexpr uint64_t SYSTEM_RESERVE = 1 << 20, SMALL_RESERVE = 12 << 20, LARGE_RESERVE = 16 << 20;
constexpr uint64_t SMALL_HEAP = 1 << 20, FEWEST_STACKS = 16 << 20; // Ruby asks for no fewer than two or three

int next_descriptor = FIRST_EVENT;

// A table of descriptors that every program shares, as the machine's open files are: a program holds at most MOST of
// its slots, as a process's limit of open files has it (EMFILE past it), and past its first FEWEST it leaves RESERVED
// free for the others' first (ENFILE), so that no program takes the last of them from another. A slot is taken after
// the one taken last, so that a number comes round again only once the whole table has.
constexpr int MOST_DESCRIPTORS = 1024, FEWEST_DESCRIPTORS = 64, RESERVED_DESCRIPTORS = 2048;

// The slot that the owner may take next in a table of SLOTS, given whether each is free, or why it may take none.
template <int SLOTS, typename Slot, typename Free>
int share_of(const Slot (&slots)[SLOTS], const void* owner, int& next, Free is_free) {
    static_assert(SLOTS > RESERVED_DESCRIPTORS + MOST_DESCRIPTORS);
    int held = 0, free = 0, slot = -1;
    for (int i = 0; i < SLOTS; ++i) {
        const int at = (next + i) % SLOTS;
        held += slots[at].owner == owner;
        if (is_free(at)) {
            ++free;
            slot = slot < 0 ? at : slot;
        }
    }
    if (held >= MOST_DESCRIPTORS)
        return -EMFILE;
    if (slot < 0 || (held >= FEWEST_DESCRIPTORS && free <= RESERVED_DESCRIPTORS))
        return -ENFILE;
    next = (slot + 1) % SLOTS;
    return slot;
}

// Copies that `dup` and F_DUPFD make of the descriptors before the events (a `dup` of standard error, or a program's
// own null device): each stands for the one that it copies, or for another before the events that `dup2` re-points it
// at, and is the program's that made it, as a process's descriptors are its own: to any other, and to the system's
// code, it is a number never opened. Its slot is given back at its close and at its owner's end, and its number only
// once a whole round of others has been, as a text's is. The programs share the table, as they share the texts'.
constexpr int FIRST_COPY = 1 << 20, COPIED = FIRST_EVENT, COPIES = 8192,
              COPY_ROUNDS = (INT32_MAX - FIRST_COPY) / COPIES;
struct Copy {
    const void* owner = nullptr;
    int number = -1;
    // The descriptor before the events that it stands for.
    int original = 0;
};
Copy copies[COPIES];
int copy_rounds[COPIES];
// The number that each slot had when its owner's end closed it, if that was how it closed last.
int copies_ended[COPIES];
int next_copy = 0;

// Texts that the system gives a program to read as files, such as the data after its code: each a descriptor of its
// own from FIRST_TEXT on, below the copies, which reads, seeks and stats as a file holding the bytes would. The bytes
// are the caller's, and stay where they are until the last descriptor of them is closed; nothing here allocates. Each
// is open to its owner alone, as a process's descriptors are, and to nobody else: not even the system's code reads
// one. A copy shares the place of what it copies, as Linux's do. A number is given out again only once a whole round
// of others has been, so that a descriptor kept after its close (by an IO that the collector finalizes later, say)
// closes nothing of another's. The programs share the table, each its share of it and a floor that none takes.
constexpr int FIRST_TEXT = 1 << 16, TEXTS = 8192, TEXT_ROUNDS = (FIRST_COPY - FIRST_TEXT) / TEXTS;
struct Text {
    const char* bytes = nullptr;
    uint64_t size = 0;
    const void* owner = nullptr;
    int number = -1;
    // The slot whose place it shares.
    int place = 0;
};
Text texts[TEXTS];
// The place of each slot, and how many texts share it.
uint64_t places[TEXTS];
int sharing[TEXTS];
int rounds[TEXTS];
// The number that each slot had when the system closed it for its owner, at its end say, if that was how it closed
// last.
int ended[TEXTS];
int next_text = 0;
// Whose descriptors the running code reads: a program's, or none for the system's own code.
const void* reader = nullptr;
// Whether the reader's standard streams are a terminal's, such as those of a program run in a Terminal window.
bool on_a_terminal = false;

// The copies of the system's own code, which no program reads.
constexpr char SYSTEMS_COPIES = 0;

const void* copier() {
    return reader ? reader : &SYSTEMS_COPIES;
}

Copy* any_copy(int descriptor) {
    if (descriptor < FIRST_COPY)
        return nullptr;
    Copy& copy = copies[(descriptor - FIRST_COPY) % COPIES];
    return copy.owner && copy.number == descriptor ? &copy : nullptr;
}

Copy* copy_of_reader(int descriptor) {
    Copy* const copy = any_copy(descriptor);
    return copy && copy->owner == copier() ? copy : nullptr;
}

int stands_for(int descriptor) {
    const Copy* const copy = copy_of_reader(descriptor);
    return copy ? copy->original : descriptor;
}

void drop_copy(Copy& copy) {
    copy = {};
}

// A program may re-point its standard input at one of its texts (`STDIN.reopen(DATA)`): a text of the program's then
// stands in for it, with the standard input's number, which reads for that program alone while every other program's
// reads as it did. Standard output and error are never re-pointed: every program's output goes through them.
constexpr int STANDARD_INPUT = 0;
int standing_in = 0;

Text* standing_in_for(int descriptor) {
    if (descriptor != STANDARD_INPUT || standing_in == 0 || !reader)
        return nullptr;
    for (Text& text : texts)
        if (text.owner == reader && text.number == STANDARD_INPUT)
            return &text;
    return nullptr;
}

Text* any_text(int descriptor) {
    if (descriptor < FIRST_TEXT || descriptor >= FIRST_COPY)
        return nullptr;
    Text& text = texts[(descriptor - FIRST_TEXT) % TEXTS];
    return text.owner && text.number == descriptor ? &text : nullptr;
}

Text* text_of(int descriptor) {
    if (descriptor == STANDARD_INPUT)
        return standing_in_for(descriptor);
    Text* const text = any_text(descriptor);
    return text && text->owner == reader ? text : nullptr;
}

// A slot that no text takes, nor shares the place of, which the owner may take; or why it may take none.
int free_text(const void* owner) {
    return share_of(texts, owner, next_text, [](int slot) { return !texts[slot].owner && sharing[slot] == 0; });
}

int take_text(int slot, const Text& text) {
    texts[slot] = text;
    texts[slot].number = FIRST_TEXT + rounds[slot] * TEXTS + slot;
    rounds[slot] = (rounds[slot] + 1) % TEXT_ROUNDS;
    ++sharing[text.place];
    return texts[slot].number;
}

void drop_text(Text& text) {
    standing_in -= text.number == STANDARD_INPUT;
    --sharing[text.place];
    text = {};
}

// The null device is the system's: a program that opens it gets a copy of its own, and its number is closed to them,
// as a number that a process never opened is.
bool is_open(int descriptor) {
    if (descriptor == NULL_DEVICE && reader)
        return false;
    return (descriptor >= 0 && descriptor < next_descriptor) || copy_of_reader(descriptor) || text_of(descriptor);
}

bool is_output(int descriptor) {
    const int original = stands_for(descriptor);
    return original == STANDARD_OUTPUT || original == STANDARD_ERROR;
}

// A program's own null device, which reads at its end at once and takes whatever is written, at any place: a seek on
// it answers 0, as Linux's does.
bool is_null_device(int descriptor) {
    return stands_for(descriptor) == NULL_DEVICE && is_open(descriptor);
}

void console_put(int descriptor, char byte) {
    if (descriptor == STANDARD_OUTPUT)
        process.console.put(byte);
    else if (descriptor == STANDARD_ERROR)
        serial_put(byte);
}

uint64_t read_text(Text& text, char* buffer, uint64_t count, uint64_t place) {
    const uint64_t length = place < text.size ? std::min(count, text.size - place) : 0;
    std::memcpy(buffer, text.bytes + place, length);
    return length;
}

// Only Ruby's wake-up events have anything to wait for, and nobody waits on them.
Result read(int descriptor, char* buffer, uint64_t count) {
    if (Text* const text = text_of(descriptor)) {
        const uint64_t length = read_text(*text, buffer, count, places[text->place]);
        places[text->place] += length;
        return static_cast<Result>(length);
    }
    if (!is_open(descriptor))
        return -EBADF;
    return stands_for(descriptor) >= FIRST_EVENT ? -EAGAIN : 0;
}

Result readv(int descriptor, const iovec* buffers, int count) {
    if (!text_of(descriptor))
        return read(descriptor, nullptr, 0);
    Result total = 0;
    for (int i = 0; i < count; ++i) {
        const Result length = read(descriptor, static_cast<char*>(buffers[i].iov_base), buffers[i].iov_len);
        total += length;
        if (static_cast<uint64_t>(length) < buffers[i].iov_len)
            break;
    }
    return total;
}

Result pread(int descriptor, char* buffer, uint64_t count, int64_t place) {
    Text* const text = text_of(descriptor);
    if (!text && !is_null_device(descriptor))
        return is_open(descriptor) ? -ESPIPE : -EBADF;
    if (place < 0)
        return -EINVAL;
    return text ? static_cast<Result>(read_text(*text, buffer, count, static_cast<uint64_t>(place))) : 0;
}

// Only the null device is written at a place; a text is open for reading only.
Result pwrite(int descriptor, const char*, int64_t count, int64_t place) {
    if (!is_null_device(descriptor))
        return !is_open(descriptor) || text_of(descriptor) ? -EBADF : -ESPIPE;
    return place < 0 ? -EINVAL : count;
}

Result lseek(int descriptor, int64_t offset, int whence) {
    if (is_null_device(descriptor))
        return 0;
    Text* const text = text_of(descriptor);
    if (!text)
        return is_open(descriptor) ? -ESPIPE : -EBADF;
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(places[text->place])
                         : whence == SEEK_END ? static_cast<int64_t>(text->size)
                                              : -1;
    if (base < 0 || (offset < 0 && -offset > base) || (offset > 0 && offset > INT64_MAX - base))
        return -EINVAL;
    places[text->place] = static_cast<uint64_t>(base + offset);
    return static_cast<Result>(places[text->place]);
}

// Only a text or a copy is closed: the descriptors before the events close for nobody.
Result close(int descriptor) {
    if (Text* const text = text_of(descriptor))
        drop_text(*text);
    else if (Copy* const copy = copy_of_reader(descriptor))
        drop_copy(*copy);
    else if (!is_open(descriptor))
        return -EBADF;
    return 0;
}

// A text is open for reading only, and what is not open is written by nobody.
Result write(int descriptor, const char* bytes, int64_t count) {
    if (!is_open(descriptor) || text_of(descriptor))
        return -EBADF;
    descriptor = stands_for(descriptor);
    if (descriptor == STANDARD_ERROR)
        count = std::min(count, SERIAL_AT_ONCE);
    for (int64_t i = 0; i < count; ++i)
        console_put(descriptor, bytes[i]);
    return count;
}

Result writev(int descriptor, const iovec* buffers, int count) {
    if (!is_open(descriptor) || text_of(descriptor))
        return -EBADF;
    descriptor = stands_for(descriptor);
    Result total = 0;
    for (int i = 0; i < count; ++i) {
        const auto length = static_cast<int64_t>(buffers[i].iov_len);
        const auto room = descriptor == STANDARD_ERROR ? std::min(length, SERIAL_AT_ONCE - total) : length;
        const Result written = write(descriptor, static_cast<char*>(buffers[i].iov_base), room);
        total += written;
        if (written < length)
            break;
    }
    return total;
}

// Standard output and error can always take more, and a text or the null device is ready both ways. Nothing else can
// become ready in here, so without any of them Ruby takes the answer for a signal, runs its alarm trap and asks again.
// A descriptor that is not open is marked so at once.
Result poll(pollfd* polled, uint64_t count) {
    Result ready = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const int descriptor = polled[i].fd;
        if (descriptor < 0) {
            polled[i].revents = 0;
            continue;
        }
        // A text is ready both ways, as a file is, though writing it fails.
        const short ready_for = is_output(descriptor)                               ? POLLOUT
                                : text_of(descriptor) || is_null_device(descriptor) ? POLLIN | POLLOUT
                                : !is_open(descriptor)                              ? POLLNVAL
                                                                                    : 0;
        polled[i].revents = static_cast<short>((polled[i].events | POLLNVAL) & ready_for);
        ready += polled[i].revents != 0;
    }
    return ready ? ready : -EINTR;
}

// The same, told in sets of as many descriptors as the caller counts: those asked for writing that can be written stay.
Result select(int count, fd_set* reading, fd_set* writing, fd_set* failing) {
    const size_t bytes = (static_cast<size_t>(std::max(count, 0)) + NFDBITS - 1) / NFDBITS * sizeof(fd_mask);
    for (int descriptor = 0; descriptor < count; ++descriptor)
        if (((reading && FD_ISSET(descriptor, reading)) || (writing && FD_ISSET(descriptor, writing)) ||
             (failing && FD_ISSET(descriptor, failing))) &&
            !is_open(descriptor))
            return -EBADF;
    if (failing)
        std::memset(failing, 0, bytes);
    Result ready = 0;
    for (int descriptor = 0; reading && descriptor < count; ++descriptor) {
        if (!FD_ISSET(descriptor, reading))
            continue;
        if (text_of(descriptor) || is_null_device(descriptor))
            ++ready;
        else
            FD_CLR(descriptor, reading);
    }
    for (int descriptor = 0; writing && descriptor < count; ++descriptor) {
        if (!FD_ISSET(descriptor, writing))
            continue;
        if (is_output(descriptor) || text_of(descriptor) || is_null_device(descriptor))
            ++ready;
        else
            FD_CLR(descriptor, writing);
    }
    return ready ? ready : -EINTR;
}

// A new number of the reader's that stands for the descriptor before the events.
Result copy_of(int original) {
    if (original >= COPIED)
        return -EINVAL;
    const void* const owner = copier();
    const int slot = share_of(copies, owner, next_copy, [](int slot) { return !copies[slot].owner; });
    if (slot < 0)
        return slot;
    copies[slot] = {.owner = owner, .number = FIRST_COPY + copy_rounds[slot] * COPIES + slot, .original = original};
    copy_rounds[slot] = (copy_rounds[slot] + 1) % COPY_ROUNDS;
    return copies[slot].number;
}

// What a path can name: the root, which is every program's working directory, the folder of devices in it, and the
// null device in that. None of them is on the disk, and the root lists nothing.
enum class Named { ROOT, DEVICES, NULL_DEVICE };

// What the path names, walked part by part from the root as Linux walks it ("/dev/./null" or "/../dev/null", say),
// or a negated error: a part that names nothing is not there, and a part after the null device, a slash included,
// asks it to be a folder.
Result walk(const char* path) {
    if (*path == '\0')
        return -ENOENT;
    Named at = Named::ROOT;
    for (const char* part = path; *part;) {
        const size_t length = std::strcspn(part, "/");
        const std::string_view name(part, length);
        const bool more = part[length] == '/';
        part += more ? length + 1 : length;
        if (name == "..")
            at = Named::ROOT;
        else if (name == "dev" && at == Named::ROOT)
            at = Named::DEVICES;
        else if (name == "null" && at == Named::DEVICES)
            at = Named::NULL_DEVICE;
        else if (!name.empty() && name != ".")
            return -ENOENT;
        if (at == Named::NULL_DEVICE && more)
            return -ENOTDIR;
    }
    return static_cast<Result>(at);
}

// A path from a descriptor, which is no folder, names something only when it starts at the root or from the working
// directory.
Result walk_at(int descriptor, const char* path) {
    return *path == '/' || descriptor == AT_FDCWD ? walk(path) : -ENOENT;
}

constexpr Result NAMES_THE_NULL_DEVICE = static_cast<Result>(Named::NULL_DEVICE);

// Of what a path names, only the null device opens. What is there is not made anew (EEXIST where it must be), and a
// path that ends in a slash past the null device names a folder to make, which a device cannot be (EISDIR).
Result openat(int descriptor, const char* path, int flags) {
    const Result named = walk_at(descriptor, path);
    if (named >= 0 && (flags & O_CREAT) && (flags & O_EXCL))
        return -EEXIST;
    if (named == -ENOTDIR && (flags & O_CREAT) && path[std::strlen(path) - 1] == '/')
        return -EISDIR;
    if (named != NAMES_THE_NULL_DEVICE)
        return named < 0 ? named : -ENOENT;
    return reader ? copy_of(NULL_DEVICE) : NULL_DEVICE;
}

Result open(const char* path, int flags) {
    return openat(AT_FDCWD, path, flags);
}

// Nothing that a path names can be cut short: a device takes no length (EINVAL), and a folder is no file (EISDIR).
Result truncate(const char* path) {
    const Result named = walk(path);
    return named < 0 ? named : named == NAMES_THE_NULL_DEVICE ? -EINVAL : -EISDIR;
}

// The null device stats as Linux's does, a character device that anybody may read and write, and the folders as
// folders that only their owner may change. Each has its own number, so that none is taken for another.
struct stat status_of(Named named) {
    if (named == Named::NULL_DEVICE)
        return {.st_ino = 4, .st_nlink = 1, .st_mode = S_IFCHR | 0666, .st_rdev = makedev(1, 3), .st_blksize = 4096};
    return {.st_ino = named == Named::DEVICES ? 1u : 2u,
            .st_nlink = 2,
            .st_mode = S_IFDIR | 0755,
            .st_size = 4096,
            .st_blksize = 4096,
            .st_blocks = 8};
}

Result fstat(int descriptor, struct stat* status) {
    if (!is_open(descriptor))
        return -EBADF;
    if (const Text* const text = text_of(descriptor)) {
        *status = {.st_nlink = 1,
                   .st_mode = S_IFREG | 0444,
                   .st_size = static_cast<off_t>(text->size),
                   .st_blksize = 4096,
                   .st_blocks = static_cast<blkcnt_t>((text->size + 511) / 512)};
        return 0;
    }
    if (is_null_device(descriptor))
        *status = status_of(Named::NULL_DEVICE);
    else
        *status = {.st_nlink = 1, .st_mode = S_IFCHR | 0666};
    return 0;
}

Result newfstatat(int descriptor, const char* path, struct stat* status) {
    if (!*path)
        return Syscalls::fstat(descriptor, status);
    const Result named = walk_at(descriptor, path);
    if (named < 0)
        return named;
    *status = status_of(static_cast<Named>(named));
    return 0;
}

Result stat_path(const char* path, struct stat* status) {
    return newfstatat(AT_FDCWD, path, status);
}

// The same, in the larger form that Ruby asks for a birth time in; everything was born at the clock's start.
Result statx(int descriptor, const char* path, int flags, unsigned, struct statx* answer) {
    struct stat status;
    if (const Result found = !*path && !(flags & AT_EMPTY_PATH) ? -ENOENT : newfstatat(descriptor, path, &status))
        return found;
    *answer = {.stx_mask = STATX_BASIC_STATS | STATX_BTIME,
               .stx_blksize = static_cast<uint32_t>(status.st_blksize),
               .stx_nlink = static_cast<uint32_t>(status.st_nlink),
               .stx_uid = status.st_uid,
               .stx_gid = status.st_gid,
               .stx_mode = static_cast<uint16_t>(status.st_mode),
               .stx_ino = status.st_ino,
               .stx_size = static_cast<uint64_t>(status.st_size),
               .stx_blocks = static_cast<uint64_t>(status.st_blocks),
               .stx_rdev_major = major(status.st_rdev),
               .stx_rdev_minor = minor(status.st_rdev),
               .stx_dev_major = major(status.st_dev),
               .stx_dev_minor = minor(status.st_dev)};
    return 0;
}

// What a path names may be read and written by the one user there is, root, as under Linux, and run or searched where
// any may: the folders, and not the null device.
Result faccessat(int descriptor, const char* path, int mode) {
    if (mode & ~(R_OK | W_OK | X_OK))
        return -EINVAL;
    const Result named = walk_at(descriptor, path);
    if (named < 0)
        return named;
    return (mode & X_OK) && named == NAMES_THE_NULL_DEVICE ? -EACCES : 0;
}

Result faccessat2(int descriptor, const char* path, int mode, int flags) {
    if (flags & ~(AT_EACCESS | AT_SYMLINK_NOFOLLOW | AT_EMPTY_PATH))
        return -EINVAL;
    return faccessat(descriptor, path, mode);
}

Result access(const char* path, int mode) {
    return faccessat(AT_FDCWD, path, mode);
}

// There are no links: what a path names is no link to read, as under Linux.
Result readlinkat(int descriptor, const char* path) {
    const Result named = walk_at(descriptor, path);
    return named < 0 ? named : -EINVAL;
}

Result readlink(const char* path) {
    return readlinkat(AT_FDCWD, path);
}

Result copy(int descriptor) {
    if (const Text* const text = text_of(descriptor)) {
        const int slot = free_text(text->owner);
        return slot < 0 ? slot : take_text(slot, *text);
    }
    if (!is_open(descriptor))
        return -EBADF;
    return copy_of(stands_for(descriptor));
}

// Re-points a descriptor of the program's at a text of its own, its place shared, as Linux's dup2 does: a text, or its
// standard input, which a descriptor that stands for the standard input puts back; or a copy of its own at what another
// descriptor before the events, or a copy of one, stands for. A program may re-point only its own descriptors; the
// standard output and error are the one process's, the same for every program, so neither is re-pointed, nor is a
// text at one: Linux's answer for a descriptor that cannot be, EBADF.
Result repoint(int from, int to) {
    Text* const source = text_of(from);
    if (Copy* const copy = copy_of_reader(to); copy && !source && is_open(from)) {
        copy->original = stands_for(from);
        return to;
    }
    if (to == STANDARD_INPUT && !source && is_open(from) && stands_for(from) == STANDARD_INPUT) {
        if (Text* const standing = standing_in_for(to))
            drop_text(*standing);
        return to;
    }
    Text* target = text_of(to);
    if (!source || (!target && to != STANDARD_INPUT))
        return -EBADF;
    if (!target) {
        const int slot = free_text(source->owner);
        if (slot < 0)
            return slot;
        target = &texts[slot];
        ++standing_in;
    } else {
        --sharing[target->place];
    }
    *target = {
        .bytes = source->bytes, .size = source->size, .owner = source->owner, .number = to, .place = source->place};
    ++sharing[target->place];
    return to;
}

Result dup2(int from, int to) {
    if (from == to)
        return is_open(from) ? to : -EBADF;
    return repoint(from, to);
}

Result dup3(int from, int to, int flags) {
    if (from == to || (flags & ~O_CLOEXEC))
        return -EINVAL;
    return repoint(from, to);
}

// How each descriptor was opened, as F_GETFL tells it: standard input and a text for reading (a program's data, as its
// file was opened), the outputs for writing, the null device both ways, and Ruby's wake-up events both ways without
// blocking, as they were made.
int access_mode(int descriptor) {
    const int original = stands_for(descriptor);
    if (original == 0 || text_of(descriptor))
        return O_RDONLY;
    if (is_output(original))
        return O_WRONLY;
    return original == NULL_DEVICE ? O_RDWR : O_RDWR | O_NONBLOCK;
}

Result fcntl(int descriptor, int command) {
    if (command == F_DUPFD || command == F_DUPFD_CLOEXEC)
        return copy(descriptor);
    if (!is_open(descriptor))
        return -EBADF;
    // A text or a copy closes on exec, as Ruby opens and copies every descriptor, but for one that stands in for the
    // standard input.
    if (command == F_GETFD)
        return (text_of(descriptor) || copy_of_reader(descriptor)) && descriptor != STANDARD_INPUT ? FD_CLOEXEC : 0;
    return command == F_GETFL ? access_mode(descriptor) : 0;
}

// The settings of a terminal as the kernel hands them out (not the C library's larger termios): a line that is edited
// and echoed, and whose output's line ends are the terminal's.
struct KernelTerminalSettings {
    uint32_t input, output, control, local;
    uint8_t discipline;
    uint8_t characters[19];
};
constexpr KernelTerminalSettings TERMINAL{.input = ICRNL | IXON,
                                          .output = OPOST | ONLCR,
                                          .control = B38400 | CS8 | CREAD,
                                          .local = ISIG | ICANON | ECHO | ECHOE | ECHOK | IEXTEN | ECHOCTL | ECHOKE,
                                          .discipline = 0,
                                          .characters = {}};

// A standard stream of a program whose streams are a terminal's, unless its input stands for one of its texts.
bool is_terminal(int descriptor) {
    const int original = stands_for(descriptor);
    return on_a_terminal && reader && original <= STANDARD_ERROR && is_open(descriptor) && !text_of(descriptor);
}

Result ioctl(int descriptor, uint64_t request, void* argument) {
    if (request == TCGETS && is_terminal(descriptor)) {
        std::memcpy(argument, &TERMINAL, sizeof(TERMINAL));
        return 0;
    }
    if (request != TIOCGWINSZ || !is_output(descriptor))
        return -ENOTTY;
    *static_cast<winsize*>(argument) = {.ws_row = 25, .ws_col = 80};
    return 0;
}

Result eventfd() {
    return next_descriptor < FIRST_TEXT ? next_descriptor++ : -EMFILE;
}

Result getcwd(char* buffer, uint64_t size) {
    if (size < 2)
        return -ERANGE;
    buffer[0] = '/';
    buffer[1] = '\0';
    return 2;
}

// Only the root can be gone to: it is every program's working directory. Of the other paths that name anything, the
// folder of devices is refused as one that a process may not search, and the null device as no folder.
Result chdir(const char* path) {
    const Result named = walk(path);
    if (named < 0)
        return named;
    return named == static_cast<Result>(Named::ROOT) ? 0 : named == NAMES_THE_NULL_DEVICE ? -ENOTDIR : -EACCES;
}

// What a mapping must leave free. Ruby is in no state to go on once it has been refused the little that its own heaps
// grow by, or the stack of the fiber that the system switches to. So those may come closer, but each of them rings the
// alarm, and the scheduler stops the program before one is refused. A program's code leaves the floors of the other
// programs too, and asks for its fibers' stacks out of its own memory: refused one, Ruby raises FiberError in it. Its
// mappings leave the next program's floor as well, where one is kept from it; the pages that a stack touches as it
// grows do not (see left_by_stacks).
uint64_t reserve_for(uint64_t length, Paging::Use use) {
    if (!process.interpreting)
        return SYSTEM_RESERVE;
    const uint64_t reserve = length <= SMALL_HEAP ? SMALL_RESERVE : LARGE_RESERVE;
    if (process.kept_for_others >= 0)
        return reserve + static_cast<uint64_t>(std::max(process.kept_for_others, process.kept_from_mappings));
    return use == Paging::Use::STACK && length <= FEWEST_STACKS ? SYSTEM_RESERVE : reserve;
}

} // namespace

uint64_t left_by_stacks() {
    return process.interpreting && process.stacks_leave_floors && process.kept_for_others > 0
               ? SMALL_RESERVE + static_cast<uint64_t>(process.kept_for_others)
               : 0;
}

namespace {

Result mmap(Address address, uint64_t length, int, int flags, int descriptor) {
    if (descriptor >= 0)
        return -ENODEV;
    if (flags & MAP_FIXED) {
        Paging::free_range(address, length);
        return Paging::is_mapped(address, length) ? static_cast<Result>(address) : -ENOMEM;
    }
    const auto use = flags & MAP_STACK ? Paging::Use::STACK : Paging::Use::HEAP;
    const auto mapped = Paging::map_anonymous(length, use, reserve_for(length, use));
    if (!Paging::can_spare(LARGE_RESERVE))
        process.ring_alarm();
    return mapped ? static_cast<Result>(*mapped) : -ENOMEM;
}

} // namespace

bool can_map(uint64_t length) {
    return Paging::can_map(length, Paging::Use::HEAP, reserve_for(length, Paging::Use::HEAP));
}

// A claim leaves what a mapping of its length would. Where the memory reserve has just been given up for the block that
// claims, the reserve's megabyte lies free in the heap, and the claim may come that much closer.
bool claim(Address address, uint64_t length, uint64_t closer) {
    const uint64_t reserve = reserve_for(length, Paging::Use::HEAP);
    const bool claimed = Paging::claim(address, length, reserve - std::min(reserve, closer));
    if (!Paging::can_spare(LARGE_RESERVE))
        process.ring_alarm();
    return claimed;
}

namespace {

Result munmap(Address address, uint64_t length) {
    Paging::free_range(address, length);
    return 0;
}

constexpr uint64_t PAGE_BYTES = 4096;
// The most that a process may map, the lower half of the address space but for its last page, as under Linux.
constexpr uint64_t MOST_MAPPED = (uint64_t{1} << 47) - PAGE_BYTES;

// A mapping made smaller keeps its place; a larger one moves, where the caller lets it, as Linux moves one that cannot
// grow in place: its pages go to the start of new memory, with no copy.
Result mremap(Address address, uint64_t old_length, uint64_t new_length, int flags) {
    const uint64_t old_pages = (old_length + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
    const uint64_t new_pages = (new_length + PAGE_BYTES - 1) & ~(PAGE_BYTES - 1);
    if (address % PAGE_BYTES || new_pages == 0 || new_pages > MOST_MAPPED ||
        (flags & ~(MREMAP_MAYMOVE | MREMAP_FIXED)) || (flags & MREMAP_FIXED))
        return -EINVAL;
    if (!Paging::is_mapped(address, old_pages))
        return -EFAULT;
    if (new_pages <= old_pages) {
        Paging::free_range(address + new_pages, old_pages - new_pages);
        return static_cast<Result>(address);
    }
    if (!(flags & MREMAP_MAYMOVE))
        return -ENOMEM;
    const Result moved = mmap(0, new_pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1);
    if (moved < 0)
        return moved;
    Paging::move_range(address, old_pages, static_cast<Address>(moved));
    return moved;
}

// The C library's trim tells which of its heap's pages it no longer needs, and Ruby which of a finished fiber's stack.
Result madvise(Address address, uint64_t length, int advice) {
    if (advice == MADV_DONTNEED)
        Paging::discard(address, length);
    else if (advice == MADV_FREE)
        Paging::free_range(address, length);
    return 0;
}

Result mprotect(Address address, uint64_t length, int protection) {
    protection == PROT_NONE ? Paging::guard(address, length) : Paging::unguard(address, length);
    return 0;
}

struct SignalAction {
    Address handler, flags, restorer, mask;
};

Result rt_sigaction(int signal, const SignalAction* action, SignalAction* old_action) {
    // No process may change what these two do.
    if (signal < 1 || signal >= NSIG || (action && (signal == SIGKILL || signal == SIGSTOP)))
        return -EINVAL;
    // 0 and 1 stand for "default" and "ignore".
    const Address handler = action && action->handler > 1 ? action->handler : 0;
    if (action && signal == SIGALRM)
        process.alarm_handler = reinterpret_cast<decltype(process.alarm_handler)>(handler);
    if (action && signal == SIGSEGV)
        process.fault_handler = reinterpret_cast<decltype(process.fault_handler)>(handler);
    if (old_action)
        *old_action = {};
    return 0;
}

Result sigaltstack(const stack_t* stack) {
    if (stack)
        process.alternate_stack_top = (reinterpret_cast<Address>(stack->ss_sp) + stack->ss_size) & ~Address{15};
    return 0;
}

Result arch_prctl(int code, Address address) {
    if (code != ARCH_SET_FS)
        return -EINVAL;
    HW::hw_wrmsr(FS_BASE_MSR, address);
    return 0;
}

// With one thread there is nobody to wake, and nobody to be woken by.
Result futex(Address, int operation) {
    const int command = operation & FUTEX_CMD_MASK;
    return command == FUTEX_WAIT || command == FUTEX_WAIT_BITSET ? -ETIMEDOUT : 0;
}

// Linux numbers its clocks from 0 to 11, less one that it gave up. Every one of them reads the ticks here but the
// cpu-time clocks, which read the processor time of the program and of the task that run now; any other number is no
// clock.
constexpr int RETIRED_CLOCK = 10;

bool is_clock(int clock) {
    return clock >= CLOCK_REALTIME && clock <= CLOCK_TAI && clock != RETIRED_CLOCK;
}

// The processor time of the program and of the task whose step runs now, as the system counts it; between steps, and
// before the first, the ticks since boot, as for one process that has had the processor all along.
HW::ProcessorTime processor_time() {
    const Ticks now = Traps::ticks.now();
    if (!process.processor_time)
        return {now, now, now};
    const HW::ProcessorTime& step = *process.processor_time;
    return {step.program + now - step.since, step.task + now - step.since, now};
}

timespec time_of(Ticks ticks) {
    return {.tv_sec = ticks / TICKS_A_SECOND, .tv_nsec = ticks % TICKS_A_SECOND * NANOSECONDS_A_TICK};
}

Result clock_gettime(int clock, timespec* time) {
    if (!is_clock(clock))
        return -EINVAL;
    *time = time_of(clock == CLOCK_PROCESS_CPUTIME_ID  ? processor_time().program
                    : clock == CLOCK_THREAD_CPUTIME_ID ? processor_time().task
                                                       : Traps::ticks.now());
    return 0;
}

// Every clock moves a tick at a time.
Result clock_getres(int clock, timespec* resolution) {
    if (!is_clock(clock))
        return -EINVAL;
    if (resolution)
        *resolution = time_of(1);
    return 0;
}

// A program's processor time is all its code's, none the kernel's on its behalf, and there are no child processes.
Result getrusage(int who, rusage* usage) {
    if (who != RUSAGE_SELF && who != RUSAGE_CHILDREN && who != RUSAGE_THREAD)
        return -EINVAL;
    const HW::ProcessorTime used = processor_time();
    const Ticks ticks = who == RUSAGE_SELF ? used.program : who == RUSAGE_THREAD ? used.task : 0;
    *usage = {};
    usage->ru_utime = {.tv_sec = ticks / TICKS_A_SECOND, .tv_usec = ticks % TICKS_A_SECOND * MICROSECONDS_A_TICK};
    return 0;
}

// In the C library's clock ticks, which are 100 a second as the timer's are; the answer counts from boot.
Result times(tms* counts) {
    if (counts)
        *counts = {.tms_utime = processor_time().program, .tms_stime = 0, .tms_cutime = 0, .tms_cstime = 0};
    return Traps::ticks.now();
}

// The real-time clock's reading, which there is no zone to shift.
Result gettimeofday(timeval* time, void*) {
    if (time) {
        const timespec real = time_of(Traps::ticks.now());
        *time = {.tv_sec = real.tv_sec, .tv_usec = real.tv_nsec / 1000};
    }
    return 0;
}

// Ruby's timer only wakes other threads, so it need never fire.
Result timer_create(int, const void*, int* timer) {
    return *timer = 0;
}

Result time(time_t* seconds) {
    const time_t now = Traps::ticks.now() / TICKS_A_SECOND;
    return seconds ? *seconds = now : now;
}

// The processor's random numbers where it has them. Without them, what is left is the jitter of the time stamp
// counter, stirred into all that came before.
Result getrandom(uint8_t* bytes, int64_t count) {
    static uint64_t state = 0;
    for (int64_t i = 0; i < count; ++i) {
        state = (state ^ state >> 29 ^ Cpu::time_stamp() ^ Cpu::random_number().value_or(0)) * 0x9E3779B97F4A7C15;
        bytes[i] = state >> 56;
    }
    return count;
}

Result prlimit64(int, int, const rlimit*, rlimit* old_limit) {
    if (old_limit)
        *old_limit = {Process::STACK_BYTES, Process::STACK_BYTES};
    return 0;
}

// The one process is every program's: its ids and its nice value are the same for all of them, so a program may set
// them only to what they are, and is told otherwise as a process without the privilege is.
constexpr uint64_t UNCHANGED = ~uint32_t{0};

bool own_id(uint64_t id) {
    return id == 0 || static_cast<uint32_t>(id) == UNCHANGED;
}

Result set_id(uint64_t id) {
    return own_id(id) ? 0 : -EPERM;
}

Result set_two_ids(uint64_t real, uint64_t effective) {
    return own_id(real) && own_id(effective) ? 0 : -EPERM;
}

Result set_ids(uint64_t real, uint64_t effective, uint64_t saved) {
    return own_id(real) && own_id(effective) && own_id(saved) ? 0 : -EPERM;
}

// It has no supplementary groups, and may be given what it has: none.
Result setgroups(uint64_t count) {
    return count == 0 ? 0 : -EPERM;
}

// The one process, its group and its user (0, root) are all there is to ask about a nice value of.
Result priority_target(int which, int who) {
    if (which < PRIO_PROCESS || which > PRIO_USER)
        return -EINVAL;
    if (who != 0 && !(which != PRIO_USER && who == 1))
        return -ESRCH;
    return 0;
}

Result setpriority(int which, int who, int priority) {
    if (const Result refused = priority_target(which, who))
        return refused;
    return priority == 0 ? 0 : -EACCES;
}

// Its nice value is 0, which the system call tells as 20 less it.
Result getpriority(int which, int who) {
    if (const Result refused = priority_target(which, who))
        return refused;
    return 20;
}

// The one process leads its own group and session, and no other process is there.
Result own_group(int pid) {
    return pid == 0 || pid == 1 ? 1 : -ESRCH;
}

// The C library sends itself a signal from abort(), and the alarm when an allocation has drawn on Ruby's reserve.
Result tgkill(int, int, int signal) {
    if (signal == SIGABRT)
        panic("abort");
    if (signal == SIGALRM)
        process.ring_alarm();
    return 0;
}

Result exit() {
    while (const auto byte = process.console.take())
        serial_put(static_cast<char>(*byte));
    serial_puts("\n[the program has exited]\n");
    halt_forever();
}

// Calls a function above with as many of the caller's registers as it has parameters.
template <typename... Parameters>
Result invoke(Result (*function)(Parameters...), const SystemCall& call) {
    return [&]<size_t... I>(std::index_sequence<I...>) {
        return function((Parameters)call.arguments[I]...);
    }
    (std::index_sequence_for<Parameters...>());
}

// The calls that do nothing, and what they answer.
std::optional<Result> fixed_answer(uint64_t number) {
    // clang-format off
    switch (number) {
    case SYS_brk: case SYS_rt_sigprocmask: case SYS_getuid: case SYS_getgid: case SYS_geteuid:
    case SYS_getegid: case SYS_getppid: case SYS_set_robust_list: case SYS_prctl: case SYS_sched_yield:
    case SYS_timer_settime: case SYS_timer_delete: case SYS_umask:
        return 0;
    // The one process leads its own group and session.
    case SYS_getpid: case SYS_gettid: case SYS_set_tid_address: case SYS_getpgrp:
        return 1;
    case SYS_setsid: case SYS_setpgid:
        return -EPERM;
    case SYS_getgroups:
        return 0;
    case SYS_chroot:
        return -EPERM;
    // There is no file system to make, change or remove anything in, nor anything to run.
    case SYS_mkdir: case SYS_mkdirat: case SYS_rmdir:
    case SYS_unlink: case SYS_unlinkat: case SYS_rename: case SYS_renameat: case SYS_renameat2: case SYS_chmod:
    case SYS_fchmodat: case SYS_chown: case SYS_lchown: case SYS_fchownat: case SYS_utime:
    case SYS_utimes: case SYS_utimensat: case SYS_futimesat: case SYS_link: case SYS_linkat: case SYS_symlink:
    case SYS_symlinkat: case SYS_mknod: case SYS_mknodat: case SYS_statfs: case SYS_execve:
        return -ENOENT;
    // What the descriptors stand for are character devices: nothing to sync, truncate or read at a place, and no other
    // process to lock against.
    case SYS_fsync: case SYS_fdatasync: case SYS_sync_file_range: case SYS_ftruncate:
        return -EINVAL;
    case SYS_preadv: case SYS_pwritev:
        return -ESPIPE;
    case SYS_flock: case SYS_fadvise64:
        return 0;
    // Sockets are the network's, which the C library never reaches.
    case SYS_socket: case SYS_socketpair:
        return -EAFNOSUPPORT;
    case SYS_pipe: case SYS_pipe2:
        return -EBADF;
    case SYS_kill: case SYS_clone: case SYS_fork: case SYS_vfork:
        return -EPERM;
    case SYS_wait4:
        return -ECHILD;
    case SYS_rseq: case SYS_clone3: case SYS_sched_getaffinity: case SYS_sysinfo:
        return -ENOSYS;
    default:
        return std::nullopt;
    }
    // clang-format on
}

} // namespace

int open_text(const char* bytes, size_t size, size_t place, const void* owner) {
    const int slot = owner ? free_text(owner) : -EBADF;
    if (slot < 0)
        return slot;
    places[slot] = place;
    return take_text(slot, {.bytes = bytes, .size = size, .owner = owner, .place = slot});
}

// The system closes a text for its owner, as its end does: what another kept of it is closed as well.
void close_text(int descriptor) {
    if (Text* const text = any_text(descriptor)) {
        ended[(descriptor - FIRST_TEXT) % TEXTS] = descriptor;
        drop_text(*text);
    }
}

void close_descriptors_of(const void* owner) {
    for (int i = 0; owner && i < TEXTS; ++i)
        if (texts[i].owner == owner) {
            ended[i] = texts[i].number;
            drop_text(texts[i]);
        }
    for (int i = 0; owner && i < COPIES; ++i)
        if (copies[i].owner == owner) {
            copies_ended[i] = copies[i].number;
            drop_copy(copies[i]);
        }
}

bool descriptor_ended(int descriptor) {
    if (descriptor >= FIRST_COPY)
        return !any_copy(descriptor) && copies_ended[(descriptor - FIRST_COPY) % COPIES] == descriptor;
    return descriptor >= FIRST_TEXT && !any_text(descriptor) && ended[(descriptor - FIRST_TEXT) % TEXTS] == descriptor;
}

const void* read_texts_of(const void* owner) {
    return std::exchange(reader, owner);
}

const void* read_as_owner_of(int descriptor) {
    const void* owner = reader;
    if (const Copy* const copy = any_copy(descriptor))
        owner = copy->owner == &SYSTEMS_COPIES ? nullptr : copy->owner;
    else if (const Text* const text = any_text(descriptor))
        owner = text->owner;
    return std::exchange(reader, owner);
}

bool streams_on_a_terminal(bool terminal) {
    return std::exchange(on_a_terminal, terminal);
}

void install() {
    HW::hw_wrmsr(STAR_MSR, KERNEL_SELECTORS);
    HW::hw_wrmsr(LSTAR_MSR, reinterpret_cast<Address>(syscall_entry));
    HW::hw_wrmsr(SFMASK_MSR, TRAP_INTERRUPT_AND_DIRECTION_FLAGS);
}

extern "C" Result syscall_dispatch(const SystemCall& call) {
    switch (call.number) {
    case SYS_read: return invoke(read, call);
    case SYS_readv: return invoke(readv, call);
    case SYS_pread64: return invoke(pread, call);
    case SYS_pwrite64: return invoke(pwrite, call);
    case SYS_truncate: return invoke(truncate, call);
    case SYS_lseek: return invoke(lseek, call);
    case SYS_close: return invoke(close, call);
    case SYS_write: return invoke(write, call);
    case SYS_writev: return invoke(writev, call);
    case SYS_poll:
    case SYS_ppoll: return invoke(poll, call);
    case SYS_select:
    case SYS_pselect6: return invoke(select, call);
    case SYS_open: return invoke(open, call);
    case SYS_openat: return invoke(openat, call);
    case SYS_fstat: return invoke(fstat, call);
    case SYS_newfstatat: return invoke(newfstatat, call);
    case SYS_stat:
    case SYS_lstat: return invoke(stat_path, call);
    case SYS_statx: return invoke(statx, call);
    case SYS_access: return invoke(access, call);
    case SYS_faccessat: return invoke(faccessat, call);
    case SYS_faccessat2: return invoke(faccessat2, call);
    case SYS_readlink: return invoke(readlink, call);
    case SYS_readlinkat: return invoke(readlinkat, call);
    case SYS_fcntl: return invoke(fcntl, call);
    case SYS_dup: return invoke(copy, call);
    case SYS_dup2: return invoke(dup2, call);
    case SYS_dup3: return invoke(dup3, call);
    case SYS_ioctl: return invoke(ioctl, call);
    case SYS_eventfd2: return invoke(eventfd, call);
    case SYS_getcwd: return invoke(getcwd, call);
    case SYS_chdir: return invoke(chdir, call);
    case SYS_mmap: return invoke(mmap, call);
    case SYS_munmap: return invoke(munmap, call);
    case SYS_mremap: return invoke(mremap, call);
    case SYS_madvise: return invoke(madvise, call);
    case SYS_mprotect: return invoke(mprotect, call);
    case SYS_rt_sigaction: return invoke(rt_sigaction, call);
    case SYS_sigaltstack: return invoke(sigaltstack, call);
    case SYS_arch_prctl: return invoke(arch_prctl, call);
    case SYS_futex: return invoke(futex, call);
    case SYS_clock_gettime: return invoke(clock_gettime, call);
    case SYS_clock_getres: return invoke(clock_getres, call);
    case SYS_getrusage: return invoke(getrusage, call);
    case SYS_times: return invoke(times, call);
    case SYS_gettimeofday: return invoke(gettimeofday, call);
    case SYS_timer_create: return invoke(timer_create, call);
    case SYS_time: return invoke(time, call);
    case SYS_getrandom: return invoke(getrandom, call);
    case SYS_prlimit64: return invoke(prlimit64, call);
    case SYS_tgkill: return invoke(tgkill, call);
    case SYS_setpriority: return invoke(setpriority, call);
    case SYS_getpriority: return invoke(getpriority, call);
    case SYS_getpgid:
    case SYS_getsid: return invoke(own_group, call);
    case SYS_setgroups: return invoke(setgroups, call);
    case SYS_setuid:
    case SYS_setgid: return invoke(set_id, call);
    case SYS_setreuid:
    case SYS_setregid: return invoke(set_two_ids, call);
    case SYS_setresuid:
    case SYS_setresgid: return invoke(set_ids, call);
    case SYS_exit:
    case SYS_exit_group: return invoke(exit, call);
    }
    if (const auto answer = fixed_answer(call.number))
        return *answer;

    serial_puts("[syscall? ");
    serial_hex(call.number);
    serial_puts("]\n");
    return -ENOSYS;
}

} // namespace Syscalls
