/*
 * Keeps two queues in the same order: the frames taken, and those of them that pass the filter. A
 * frame enters both at the back and leaves both at the front. Changes to the rows, the filter or
 * the view's size end in settle(), which brings top_ back into range or, while following, to the
 * last page.
 */
#include "apps/vovu/frame_list.h"

#include <algorithm>

#include "lib/base/numbers.h"

std::optional<int> FrameList::selection() const {
    const auto row = std::ranges::find(rows_, chosen_);
    return row == rows_.end() ? std::nullopt : std::optional<int>(row - rows_.begin());
}

void FrameList::add(const std::vector<Frame>& frames) {
    for (const Frame& frame : frames) {
        if (taken_.size() == PacketCapture::KEPT_FRAMES)
            forget_oldest();
        taken_.push_back(frame);
        if (filter_.matches(*frame))
            rows_.push_back(frame);
    }
    settle();
}

// The rows in view stay the same frames.
void FrameList::forget_oldest() {
    // Both queues share one order, so the oldest frame can only be the first row.
    if (!rows_.empty() && rows_.front() == taken_.front()) {
        rows_.pop_front();
        top_ = std::max(top_ - 1, 0);
    }
    if (chosen_ == taken_.front())
        chosen_.reset();
    taken_.pop_front();
}

void FrameList::clear() {
    taken_.clear();
    rows_.clear();
    choose_none();
}

void FrameList::set_filter(PacketFilter filter) {
    filter_ = std::move(filter);
    rows_ = taken_;
    std::erase_if(rows_, [&](const Frame& frame) { return !filter_.matches(*frame); });
    if (selection())
        settle();
    else
        choose_none();
}

void FrameList::set_rows_in_view(int count) {
    rows_in_view_ = count;
    settle();
}

void FrameList::choose(int row) {
    if (rows_.empty())
        return choose_none();
    row = std::clamp(row, 0, count_of(rows_) - 1);
    chosen_ = rows_[row];
    follow_ = false;
    // Moves the view no further than needed: with 10 rows in view, row 25 allows a top from 16 to
    // 25.
    top_ = std::clamp(top_, row - rows_in_view_ + 1, row);
    settle();
}

void FrameList::choose_none() {
    chosen_.reset();
    follow_ = true;
    settle();
}

void FrameList::scroll(int rows) {
    top_ = std::clamp(top_ + rows, 0, last_top());
    // Scrolling back to the last page resumes following, unless a frame is chosen.
    follow_ = !chosen_ && top_ == last_top();
}

int FrameList::last_top() const {
    return std::max(count_of(rows_) - rows_in_view_, 0);
}

void FrameList::settle() {
    top_ = follow_ ? last_top() : std::clamp(top_, 0, last_top());
}
