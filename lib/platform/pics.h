#pragma once

// The two cascaded 8259 interrupt controllers.
namespace Pics {

enum class PitLine { OPEN, MASKED };

// Moves their interrupts to vectors 32 to 47, clear of the processor's exceptions, and opens the keyboard's line.
void setup(PitLine pit);
void open_mouse_line();

} // namespace Pics
