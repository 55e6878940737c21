/*
 * Prints a network operation's messages and outcome as terminal lines, a little on each step.
 * step() and interrupt() share one count of printed messages, so none is shown twice. A success
 * ends in the virtual print_result(), where the request follower shows its excerpt of the body.
 */
#include "apps/terminal/operation_follower.h"

#include <span>

#include "lib/base/text.h"

namespace {

constexpr size_t LONGEST_PRINTED_ANSWER = 200;

} // namespace

TerminalJob::Progress OperationFollower::step() {
    // Comes before done() is asked, so the last messages stand above the error or result.
    print_new_messages();
    if (!operation_->done())
        return Progress::RUNNING;
    if (operation_->failed())
        screen_.puts_line(operation_->error(), Theme::YELLOW);
    else
        print_result();
    return Progress::DONE;
}

TerminalJob::Progress OperationFollower::interrupt() {
    operation_->cancel();
    print_new_messages();
    screen_.puts_line("^C", Theme::DIM);
    return Progress::DONE;
}

void OperationFollower::print_new_messages() {
    while (printed_messages_ < operation_->messages().size())
        screen_.puts_line(operation_->messages()[printed_messages_++]);
}

void RequestFollower::print_result() {
    if (request_->status() != HttpAnswer::OK)
        screen_.puts_line(fmt::format("HTTP {}, {} bytes", request_->status(), request_->body().size()), Theme::DIM);
    const auto lines = Text::split(excerpt_(request_->body()), "\n");
    const size_t printed = std::min(lines.size(), LONGEST_PRINTED_ANSWER);
    for (const std::string_view line : std::span(lines).first(printed))
        screen_.puts_line(line.substr(0, line.size() - line.ends_with('\r')));
    // With 250 lines, 200 are printed and the note says 50 more; exactly 200 get no note.
    if (printed < lines.size())
        screen_.puts_line(fmt::format("... {} more lines", lines.size() - printed), Theme::DIM);
}
