#pragma once

// While one lives, Ruby code is interrupted as in the image: for each millisecond of processor time that it uses, the
// current fake machine ticks and an alarm arrives. Without one, an endless Ruby loop never gives the processor back.
class RealAlarms {
public:
    RealAlarms();
    RealAlarms(const RealAlarms&) = delete;
    ~RealAlarms();
};
