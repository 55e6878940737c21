#pragma once

#include "boot/byte_queue.h"
#include "boot/primitives.h"
#include "boot/tick_count.h"

// Exceptions and interrupts. Each kind runs on a stack of its own, so the interrupted code's stack is left alone.
namespace Traps {

// Loads the task-state segment and the interrupt table.
void install();

extern TickCount ticks;
extern constinit ByteQueue<256> keyboard_bytes, mouse_bytes;

} // namespace Traps
