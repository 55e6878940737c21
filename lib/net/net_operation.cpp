/*
 * Runs an operation until it ends: done_ is set before release(), so a give_up() from within it
 * changes nothing.
 */
#include "lib/net/net_operation.h"

#include "lib/net/network.h"

NetOperation::NetOperation(Network& network) : network_(network), asker_(network.asker()) {}

void NetOperation::step() {
    if (!done_)
        advance();
}

void NetOperation::give_up(std::string reason) {
    if (done_)
        return;
    // The reason must not be empty, since failed() goes by the text alone.
    error_ = std::move(reason);
    finish();
}

void NetOperation::finish() {
    done_ = true;
    release();
}

// False also while the other still runs; the caller then just tries again on a later step.
bool NetOperation::succeeded(const NetOperation& needed) {
    if (needed.failed())
        give_up(needed.error());
    return needed.done() && !needed.failed();
}
