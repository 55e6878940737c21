#pragma once

#include <cstdint>

// The PC's battery-backed clock. It is only ever read.
namespace CmosRtc {

constexpr uint8_t SECONDS = 0, MINUTES = 2, HOURS = 4, DAY = 7, MONTH = 8, YEAR = 9, STATUS_A = 0x0A, STATUS_B = 0x0B;
// The most polls spent waiting for the seconds to change.
constexpr int SECOND_WAIT = 10'000'000;

// A time register as a number, whatever mode the chip is in; 0 without a chip.
int read(uint8_t index);
uint8_t raw(uint8_t index);

bool updating();
void wait_for_update();
bool running();

} // namespace CmosRtc
