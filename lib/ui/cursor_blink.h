#pragma once

#include "lib/platform/port.h"

// The rhythm of a text cursor. It starts afresh with every key, so the cursor shows while the user types.
class CursorBlink {
public:
    static constexpr Ticks BLINK_TICKS = 53;

    void restart() { start_ = Port::ticks(); }
    Ticks idle_ticks() const { return Port::ticks() - start_; }
    bool is_lit() const { return idle_ticks() / BLINK_TICKS % 2 == 0; }

private:
    Ticks start_ = 0;
};
