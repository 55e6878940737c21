#pragma once

#include "tests/support/desktop/test_desktop.h"
#include "tests/support/lan/fake_lan.h"

// A test desktop whose network is a configured FakeLan, polled by a task of its own. The LAN outlives the windows.
struct NetworkedDesktop : FakeLan, TestDesktop {
    explicit NetworkedDesktop(Options options = {}) : TestDesktop(std::move(options)) {
        configure();
        Velmar::set_net(&network);
        sched().spawn("net", [this] {
            for (;; Fiber::yield())
                network.poll();
        });
    }

    using FakeLan::frame, TestDesktop::frame;

    // For a machine without a card.
    void unplug() { Velmar::set_net(&no_card_); }

private:
    inline static Network no_card_{std::make_unique<NetworkCard>()};
};
