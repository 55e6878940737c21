#pragma once

// A task's body: starts the USB stack and the PS/2 mouse as the system does, and then logs every key press, pointer
// state and turn of the wheel.
[[noreturn]] void log_input();
