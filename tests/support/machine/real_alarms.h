#pragma once

// While one lives, Ruby code is interrupted as in the image: for each millisecond of processor time that it uses, the
// current fake machine ticks and an alarm arrives. Without one, an endless Ruby loop never gives the processor back.
class RealAlarms {
public:
    // The first alarm may be put off.
    explicit RealAlarms(int first_after_millis = 1);
    RealAlarms(const RealAlarms&) = delete;
    ~RealAlarms();
};
