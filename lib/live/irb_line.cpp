/*
 * Feeds the line to its session and keeps the outcome for reply() and ends_here().
 */
#include "lib/live/irb_line.h"

IrbLine::IrbLine(Tessarine::Session session, Tessarine::ProgramOwner::Held program, std::string line,
                 std::weak_ptr<OutputSink> sink)
    : Program("irb", std::move(line), std::move(sink), std::move(program)), session_(std::move(session)) {}

// A missing reply marks the session closed; an empty one does not, though reply_ is empty either
// way.
void IrbLine::interpret() {
    const auto reply = session_.feed(source());
    session_closed_ = !reply;
    reply_ = reply.value_or("");
}
