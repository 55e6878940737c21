#pragma once

#include "apps/terminal/terminal_job.h"
#include "apps/terminal/terminal_screen.h"
#include "lib/net/http_request.h"

// Prints what a network operation says as it comes, and at the end why it failed.
class OperationFollower : public TerminalJob {
public:
    OperationFollower(TerminalScreen& screen, std::shared_ptr<NetOperation> operation)
        : screen_(screen), operation_(std::move(operation)) {}

    Progress step() override;
    Progress interrupt() override;
    // The operation runs to its own end.
    void abandon() override {}

protected:
    virtual void print_result() {}

    TerminalScreen& screen_;

private:
    void print_new_messages();

    std::shared_ptr<NetOperation> operation_;
    size_t printed_messages_ = 0;
};

// Follows a web request, and prints the beginning of its answer.
class RequestFollower : public OperationFollower {
public:
    // The part of a body that is of interest.
    using Excerpt = std::string (*)(std::string_view body);

    RequestFollower(TerminalScreen& screen, const std::shared_ptr<HttpRequest>& request, Excerpt excerpt)
        : OperationFollower(screen, request), request_(request), excerpt_(excerpt) {}

private:
    void print_result() override;

    std::shared_ptr<HttpRequest> request_;
    Excerpt excerpt_;
};
