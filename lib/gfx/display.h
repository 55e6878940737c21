#pragma once

#include "lib/gfx/canvas.h"
#include "lib/platform/pci.h"

// The video-memory side of drawing: it sets a card's mode and copies finished pixels to the screen.
namespace Display {

constexpr int BYTES_PER_PIXEL = 4;

// Looks for the Bochs VBE interface of a virtual machine's card. On a real PC its ports may belong to something else.
bool find_bochs_interface(PCI::Location card);
// Sets a 32-bit mode with a linear framebuffer through that interface.
void mode(int width, int height);

// How the screen's memory is laid out: the bytes from row to row, and whether red is a pixel's lowest byte.
void layout(int pitch, bool swap_red_blue);
int pitch();

// Copies an area of the back buffer, which is no larger than the screen, to the same place on the screen.
void present(const Canvas& back, Address screen, Rect area);
// Copies all of a small image, such as the pointer, to a place on the screen.
void present_at(const Canvas& image, Address screen, Size screen_size, Point place);

} // namespace Display
