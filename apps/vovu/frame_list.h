#pragma once

#include "lib/net/capture/packet_filter.h"

// The viewer's list: the frames it has taken, the rows that pass the filter, the chosen one and the part in view.
// While nothing is chosen and the user has not scrolled away, the view follows the newest frame.
class FrameList {
public:
    using Frame = PacketCapture::Frame;

    const std::deque<Frame>& rows() const { return rows_; }
    int taken_count() const { return static_cast<int>(taken_.size()); }
    const PacketFilter& filter() const { return filter_; }
    int top() const { return top_; }
    int rows_in_view() const { return rows_in_view_; }
    const Frame& chosen() const { return chosen_; }
    std::optional<int> selection() const;

    void add(const std::vector<Frame>& frames);
    void clear();
    // The chosen frame stays chosen if it passes.
    void set_filter(PacketFilter filter);
    void set_rows_in_view(int count);

    // Chooses the nearest row and brings it into view.
    void choose(int row);
    void choose_none();
    void scroll(int rows);

private:
    int last_top() const;
    void forget_oldest();
    void settle();

    std::deque<Frame> taken_, rows_;
    PacketFilter filter_;
    Frame chosen_;
    int top_ = 0, rows_in_view_ = 1;
    bool follow_ = true;
};
