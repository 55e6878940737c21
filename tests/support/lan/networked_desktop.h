#pragma once

#include "lib/ruby/collector.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/lan/fake_lan.h"

// Between the desktop's end and the LAN's, the sockets and connections that the ended programs' objects held are let
// go, while the network that they leave is still there.
struct CollectedBeforeTheLan {
    ~CollectedBeforeTheLan() { Tessarine::collect_garbage(); }
};

// A test desktop whose network is a configured FakeLan, polled by a task of its own. The LAN outlives the windows.
struct NetworkedDesktop : FakeLan, CollectedBeforeTheLan, TestDesktop {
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
