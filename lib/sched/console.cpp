/*
 * Drains the kernel's printed bytes and remembers their sink by weak reference, so setting one
 * does not keep it alive.
 */
#include "lib/sched/console.h"

#include "lib/platform/hw.h"

namespace Console {
namespace {

std::weak_ptr<OutputSink> current_sink;

} // namespace

std::shared_ptr<OutputSink> sink() {
    return current_sink.lock();
}

void set_sink(std::weak_ptr<OutputSink> sink) {
    current_sink = std::move(sink);
    const std::shared_ptr<OutputSink> now = current_sink.lock();
    HW::hw_streams_on_a_terminal(now && now->is_terminal());
}

bool is_none(const std::weak_ptr<OutputSink>& sink) {
    const std::weak_ptr<OutputSink> none;
    // A destroyed sink still differs from an empty pointer in ownership order, whereas expired()
    // is true of both.
    return !none.owner_before(sink) && !sink.owner_before(none);
}

std::string take() {
    std::string text;
    while (const auto byte = HW::hw_stdout())
        text += static_cast<char>(*byte);
    return text;
}

} // namespace Console
