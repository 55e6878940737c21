#include "boot/boot_info.h"
#include "boot/com1.h"
#include "boot/page_allocator.h"
#include "boot/paging.h"
#include "boot/process.h"
#include "boot/syscalls.h"
#include "boot/traps.h"

// The first C++ to run. Interrupts stay off until the system timer has been set up.
extern "C" [[noreturn]] void kernel_entry(Address loaders_info) {
    serial_setup();
    serial_puts("kernel: boot info at ");
    serial_hex(loaders_info);
    serial_puts("\n");

    boot_info.take_over(loaders_info, page_allocator.regions());
    Paging::setup_page_attributes();
    Traps::install();
    Syscalls::install();
    launch_process();
}
