#pragma once

// All of the Gfx module: colour arithmetic, coverage and fonts.

#include "lib/gfx/color.h"
#include "lib/gfx/coverage.h"
#include "lib/gfx/font.h"
