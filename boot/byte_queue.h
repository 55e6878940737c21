#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

// A queue between one writer and one reader, either of which may interrupt the other: each owns one counter.
// When it is full the newest byte is dropped.
template <size_t CAPACITY>
class ByteQueue {
public:
    void put(uint8_t byte) {
        if (written_ - read_ == CAPACITY)
            return;
        bytes_[written_ % CAPACITY] = byte;
        written_ = written_ + 1;
    }

    std::optional<uint8_t> take() {
        if (read_ == written_)
            return std::nullopt;
        const uint8_t byte = bytes_[read_ % CAPACITY];
        read_ = read_ + 1;
        return byte;
    }

private:
    volatile uint8_t bytes_[CAPACITY] = {};
    volatile uint64_t written_ = 0, read_ = 0;
};
