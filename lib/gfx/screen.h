#pragma once

#include <string>

#include "lib/gfx/geometry.h"
#include "lib/platform/hw.h"

// Chooses, once at start-up, where the desktop's pixels go: a virtual machine's display card, the boot loader's
// framebuffer or, failing both, memory that nobody sees.
namespace Screen {

// The bytes set aside for the host mailbox. On a card they lie right behind the frame, where a web page finds them.
constexpr int MAILBOX_SIZE = 18'496;

// Sets up a desktop of this size, or a smaller one on a smaller framebuffer, and answers kind().
const std::string& open(int width, int height);

// The address of the desktop's top-left pixel.
Address origin();
int width();
int height();
Size size();
Address mailbox();
// What was chosen, in words for the log.
const std::string& kind();

} // namespace Screen
