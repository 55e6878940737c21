#pragma once

#include <array>
#include <memory>

#include "lib/net/weather/weather_reading.h"
#include "lib/platform/hw.h"

class HttpRequest;
class Network;

// Asks the weather service about one place at a time, and keeps the last report or the problem that came instead.
class WeatherStation {
public:
    static constexpr std::array<std::string_view, 5> PLACES{"Zürich", "Miyazaki", "Tokyo", "Reykjavik", "Sydney"};

    struct Report {
        std::string place;
        WeatherReading reading;
        int64_t answer_ms;
    };

    // The one asked for last. A report about another stays until the answer has come.
    const std::string& place() const { return place_; }
    const std::optional<Report>& report() const { return report_; }
    bool asking() const { return request_ != nullptr; }
    // What to show while there is no report.
    std::string message(const Network& network) const;

    // These two answer whether anything changed.
    bool ask(Network& network, std::string_view place);
    bool take_answer();
    void cancel();

private:
    void show_problem(std::string problem);

    std::string place_, problem_;
    std::optional<Report> report_;
    std::shared_ptr<HttpRequest> request_;
    Ticks asked_at_ = 0;
};
