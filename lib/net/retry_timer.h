#pragma once

#include "lib/platform/port.h"

// Paces a question that is repeated until it is answered: the first time at once, then at intervals, but not for ever.
class RetryTimer {
public:
    enum class Verdict { WAIT, SEND, GIVE_UP };

    RetryTimer(int tries, Ticks interval) : most_tries_(tries), interval_(interval) {}

    // SEND counts as a try.
    Verdict check() {
        if (tries_ > 0 && Port::ticks() - sent_at_ < interval_)
            return Verdict::WAIT;
        if (tries_ == most_tries_)
            return Verdict::GIVE_UP;
        ++tries_;
        sent_at_ = Port::ticks();
        return Verdict::SEND;
    }

    void begin_again() { tries_ = 0; }

private:
    int most_tries_;
    Ticks interval_;
    int tries_ = 0;
    Ticks sent_at_ = 0;
};
