#include <cstdlib>

#include <gtest/gtest.h>

#include "lib/live/bindings/bindings.h"
#include "lib/live/program.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/memory_reserve.h"
#include "lib/ruby/tessarine.h"
#include "tests/support/desktop/program_runs.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/machine/real_alarms.h"

namespace {

// Each page of Ruby's objects is described by an entry of this size from the C library's heap (see MemoryReserve's
// test), without which no page more is had.
constexpr size_t PAGE_ENTRY = 792;

// Told by the program, since the test's own code can make no object while it holds them all.
bool full = false;

class MemoryShortageTest : public testing::Test {
protected:
    MemoryShortageTest() {
        Tessarine::start();
        Bindings::install();
        Tessarine::Module("Memory").def("held", [](bool all) { full = all; });
        // The reserve is drawn with no room to take it back, and no page of objects can be had: the next object that
        // finds no free slot is refused. There is room enough for the desktop's own work.
        Tessarine::Module("Memory").def("run_out", [] {
            HW::MemoryStats& memory = FakeMachine::current().memory;
            memory.used_bytes = memory.total_bytes - 25 * MIB / 2;
            MemoryReserve::fail_after(0);
            void* volatile drawn = std::malloc(100);
            std::free(drawn);
            MemoryReserve::fail_after(0, PAGE_ENTRY, PAGE_ENTRY);
        });
    }

    TestDesktop desktop{{.screen = {800, 600}}};
    RealAlarms alarms;
};

// A program that takes every object there is, and holds them until it is killed. The first refusal may be the tell of
// the reserve drawn, so it goes on until it is refused again and again. Once full, it calls nothing that it has not
// called before: a call's first run makes the object that caches its method.
const char* const HOG = R"(def hold_every_object(held, fill)
  fails = 0
  begin
    Memory.run_out if fill
    loop { held << Object.new; break unless fill }
  rescue NoMemoryError
    retry if (fails += 1) < 5
  end
  Memory.held(fill)
end
held = []
hold_every_object(held, false)
hold_every_object(held, true)
while true; end)";

// A program that holds every object there is is killed, the first in its process: the fibers that its task ran on are
// marked as given up with no memory to spare for anything the marks need, and every fiber after, a program's and an
// enumerator's, works as ever. Its objects come back.
TEST_F(MemoryShortageTest, AProgramThatHoldsEveryObjectIsKilled) {
    const std::string objects = "GC.start; ObjectSpace.count_objects[:T_OBJECT]";
    const int64_t before = std::stoll(Tessarine::eval(objects).inspect());
    const auto plenty = desktop.machine().memory.used_bytes;
    const auto hog = start_program(desktop, HOG);
    ASSERT_TRUE(desktop.advance_until([&] { return full || hog->done(); }));
    ASSERT_FALSE(hog->done()) << hog->error_class() << ": " << hog->error_message();
    hog->kill();
    finish_program(desktop, *hog);
    EXPECT_TRUE(MemoryReserve::stop_failing());
    desktop.machine().memory.used_bytes = plenty;
    EXPECT_EQ(hog->state(), Program::State::KILLED);
    EXPECT_LT(std::stoll(Tessarine::eval(objects).inspect()), before + 1000);
    EXPECT_EQ(
        value_of_program(desktop, "f = Fiber.new { Fiber.yield 1; 2 }; e = [3].each; [f.resume, f.resume, e.next]"),
        "[1, 2, 3]");
}

} // namespace
