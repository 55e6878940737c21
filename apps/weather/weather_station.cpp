/*
 * Runs one request at a time through a small cycle: ask() starts it, take_answer() has to be
 * called repeatedly until it is done, and the outcome becomes either a report or a problem text.
 * The request pointer is itself the state, since asking() only tests it for null.
 */
#include "apps/weather/weather_station.h"

#include "lib/base/text.h"
#include "lib/net/http_request.h"
#include "lib/net/network.h"
#include "lib/net/weather/weather_report.h"

namespace {

constexpr const char* NO_CARD = "This machine has no network card.";

// Only the query is respelled; place_ keeps "Zürich", which the chip and the texts compare and
// show.
std::string_view query_for(std::string_view place) {
    return place == "Zürich" ? "Zuerich" : place;
}

} // namespace

// The order is the priority: a running request hides an earlier problem, and a problem hides the
// state of the network.
std::string WeatherStation::message(const Network& network) const {
    if (asking())
        return fmt::format("Asking {} about {}…", WeatherReport::HOST, place_);
    if (!problem_.empty())
        return problem_;
    if (!network.present())
        return NO_CARD;
    return network.up() ? "Type a place and press Enter." : "Waiting for a network address…";
}

bool WeatherStation::ask(Network& network, std::string_view place) {
    place = Text::strip(place);
    if (place.empty())
        return false;
    if (!network.present() || !network.up()) {
        show_problem(network.present() ? "The network has no address yet." : NO_CARD);
        return true;
    }
    // The old request must go first, or its answer would be stored under the new place_.
    cancel();
    place_ = place;
    problem_.clear();
    asked_at_ = Port::ticks();
    request_ = network.start<HttpRequest>(WeatherReport::address(query_for(place), WeatherReading::FORMAT));
    return true;
}

bool WeatherStation::take_answer() {
    if (!request_ || !request_->done())
        return false;
    // Moving empties request_, so asking() is false from here and the next call returns at once,
    // while the local keeps the answer alive for reading.
    const auto request = std::move(request_);
    if (request->failed())
        show_problem(request->error());
    else if (request->status() != HttpAnswer::OK)
        show_problem(fmt::format("{} does not know “{}” (HTTP {}).", WeatherReport::HOST, place_, request->status()));
    else if (const auto reading = WeatherReading::parse(request->body()))
        report_ = {place_, *reading, (Port::ticks() - asked_at_) * MILLIS_PER_TICK};
    else
        show_problem(fmt::format("{} sent an answer this app cannot read.", WeatherReport::HOST));
    return true;
}

void WeatherStation::cancel() {
    if (const auto request = std::move(request_))
        request->cancel();
}

void WeatherStation::show_problem(std::string problem) {
    // Dropping the report is what makes the problem visible, as the painter prefers a report to a
    // message.
    problem_ = std::move(problem);
    report_.reset();
}
