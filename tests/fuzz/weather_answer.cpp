// Reads any bytes as the weather service's answer.

#include "lib/base/bytes.h"
#include "lib/net/weather/weather_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (const auto reading = WeatherReading::parse(Bytes::as_text({data, size})))
        reading->night();
    return 0;
}
