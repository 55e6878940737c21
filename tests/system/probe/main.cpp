// An image for testing the kernel and the scheduler without a desktop in the way. It runs each line that arrives on
// the serial port as a Ruby program, and logs what that prints and how it ends.

#include <unistd.h>

#include "lib/base/scope_exit.h"
#include "lib/platform/clock.h"
#include "lib/platform/pci.h"
#include "lib/platform/precise_time.h"
#include "lib/platform/serial.h"
#include "lib/platform/system_timer.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/sched/scheduler.h"
#include "tests/system/probe/input_log.h"

namespace {

constexpr uint16_t SERIAL_DATA = 0x3F8, SERIAL_STATUS = 0x3FD;
constexpr uint8_t DATA_READY = 1;

Scheduler* scheduler;
int64_t unwound = 0;

Pid spawn_endless() {
    return scheduler->spawn("endless", [] {
        const ScopeExit count([] { ++unwound; });
        for (const std::string ballast(10'000, 'x');;)
            Fiber::yield();
    });
}

std::string failure_across_fibers() {
    Fiber outer([] { Fiber([] { std::vector<int>().at(1); }).resume(); });
    return attempt([&] { outer.resume(); })->class_name();
}

// What the last allocate_until_drawn() found: how many pieces of the size asked it took, whether the one that drew on
// the reserve was made, and whether the reserve was held before.
std::vector<int64_t> last_drawn;

int64_t free_bytes() {
    const HW::MemoryStats memory = HW::hw_stat();
    return memory.total_bytes - memory.used_bytes - memory.promised_bytes;
}

// Takes the memory down to so many bytes free in small pieces, if asked, then in pieces of so many bytes until one
// fails and draws on the reserve; then gives them all back.
void allocate_until_drawn(size_t bytes, std::optional<int64_t> down_to) {
    constexpr size_t SMALL = 64 * KIB;
    std::vector<void*> pieces;
    pieces.reserve(HW::hw_stat().total_bytes / std::min(bytes, SMALL) + 1);
    const bool held = MemoryReserve::held();
    const size_t draws = MemoryReserve::draws();
    // Each page is touched, since the heap may lie where the kernel was told that it is not needed.
    const auto take = [&](size_t size) {
        auto* piece = static_cast<volatile char*>(std::malloc(size));
        for (size_t at = 0; piece && at < size; at += 4 * KIB)
            piece[at] = 1;
        if (piece)
            pieces.push_back(const_cast<char*>(piece));
        return piece != nullptr;
    };
    while (down_to && free_bytes() > *down_to && MemoryReserve::draws() == draws && pieces.size() < pieces.capacity())
        take(SMALL);
    const size_t small_pieces = pieces.size();
    bool made = true;
    while (MemoryReserve::draws() == draws && pieces.size() < pieces.capacity() && made)
        made = take(bytes);
    last_drawn = {static_cast<int64_t>(pieces.size() - small_pieces), made && MemoryReserve::draws() != draws, held};
    for (void* piece : pieces)
        std::free(piece);
}

int64_t runs_of(Pid pid) {
    return (*std::ranges::find(scheduler->tasks(), pid, &Task::pid))->runs();
}

void bind_probe() {
    Tessarine::Module("Probe")
        .def<&spawn_endless>("spawn_endless")
        .def<&failure_across_fibers>("failure_across_fibers")
        .def<&runs_of>("runs")
        .def<&PCI::scan>("pci")
        .def<&Clock::now>("now")
        .def<&PreciseTime::micros>("micros")
        .def<&HW::hw_ticks>("ticks")
        .def<&HW::hw_dma>("dma")
        .def<&HW::hw_map>("map")
        .def<&HW::hw_peek8>("peek")
        .def<&HW::hw_poke8>("poke")
        .def<&HW::hw_set_interpreting>("alarms=")
        .def<&Tessarine::collect_garbage>("collect")
        .def<&allocate_until_drawn>("allocate_until_drawn")
        .def("drawn", [] { return last_drawn; })
        .def("log_input", [] { scheduler->spawn("input", log_input); })
        .def("unwound", [] { return unwound; })
        .def("used", [] { return HW::hw_stat().used_bytes; })
        .def<&free_bytes>("free")
        .def("adopt", [](Tessarine::Value fiber) { return scheduler->adopt("adopted", std::move(fiber)); })
        .def("stop", [](Pid pid) { scheduler->stop(pid); })
        .def("kill", [](Pid pid) { return scheduler->kill(pid); })
        .def("alive?", [](Pid pid) { return scheduler->alive(pid); })
        .def("divide_error",
             [] {
                 asm volatile("xor %%ecx, %%ecx; div %%ecx" ::: "rax", "rcx", "rdx");
             })
        .def("invalid_opcode", [] { asm volatile("ud2"); })
        .def("syscall", [](long number, std::vector<long> arguments) {
            arguments.resize(5);
            const long result = syscall(number, arguments[0], arguments[1], arguments[2], arguments[3], arguments[4]);
            return result == -1 ? -errno : result;
        });
}

void log_output() {
    if (const std::string printed = Console::take(); !printed.empty())
        Serial::log(printed);
}

void run_program(const std::string& source) {
    std::string value;
    const auto failure = attempt([&] { value = Tessarine::eval(source).inspect(); });
    log_output();
    Serial::log("=> {}", failure ? failure->describe() : value);
}

[[noreturn]] void serve() {
    for (std::string line;; Fiber::yield()) {
        while (HW::hw_inb(SERIAL_STATUS) & DATA_READY) {
            line += static_cast<char>(HW::hw_inb(SERIAL_DATA));
            if (line.ends_with('\n'))
                scheduler->run_interpreted("program", [source = std::exchange(line, "")] { run_program(source); }, {});
        }
        log_output();
    }
}

} // namespace

int main() {
    SystemTimer::start();
    Serial::log("probe: {} MB in {} pieces", HW::hw_stat().total_bytes / MIB, HW::hw_stat().regions);
    scheduler = new Scheduler;
    bind_probe();
    scheduler->spawn("serve", serve, Task::Kind::SYSTEM);
    Serial::log("probe: ready");
    scheduler->run();
}
