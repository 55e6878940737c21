#pragma once

#include <optional>

#include "apps/system_monitor/load_history.h"
#include "lib/sched/polling_task.h"

// Takes a sample of the machine's load about twice a second. The processor is idle only while it is halted.
//
// A minimized window gets no frames, so a span with such a pause in it would give a false frame rate. The probe, a
// task that counts the scheduler's rounds, shows that frames were missed, and that span is thrown away.
class LoadSampler {
public:
    static constexpr Ticks SAMPLE_TICKS = 50;

    const LoadHistory& history() const { return history_; }

    // Counts one frame, and answers whether it is time to show new figures.
    bool tick(Scheduler& scheduler);
    // Ends the probe for good.
    void stop();

private:
    struct Reading {
        int64_t micros = 0, halted_micros = 0;
    };

    void begin_span(const Scheduler& scheduler);
    void record_span(const Scheduler& scheduler);

    LoadHistory history_;
    PollingTask probe_{"monitor probe", [this] { ++rounds_since_frame_; }};
    int64_t rounds_since_frame_ = 0;
    Reading span_start_;
    int64_t frames_ = 0;
    // None in the frame that shows a sample.
    std::optional<Ticks> next_sample_;
    bool stopped_ = false;
};
