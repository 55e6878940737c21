#pragma once

#include "lib/base/bytes.h"

// What makes sense of the reports of one pipe.
class UsbDriver {
public:
    virtual ~UsbDriver() = default;

    // Empty when the transfer failed.
    virtual void report(ByteView bytes) = 0;
    // Once in every poll, after the reports.
    virtual void tick() {}
    // The device is gone, and with it whatever was held down on it.
    virtual void unplugged() {}
};
