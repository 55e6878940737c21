/*
 * Keeps the memory of a card's ring and the driver's place in it. allocate() takes one block for
 * the descriptors and one for the buffers, at() cuts a slot's share out of both, and a driver
 * works on current(), then calls advance().
 */
#pragma once

#include "lib/platform/dma_buffer.h"

// A ring of descriptors that a card and its driver go round in step, each with a buffer for one frame.
class DescriptorRing {
public:
    static constexpr size_t DESCRIPTOR_BYTES = 16, BUFFER_BYTES = 2048;
    static constexpr int RECEIVE_DESCRIPTORS = 32, TRANSMIT_DESCRIPTORS = 8;

    struct Slot {
        int index;
        bool last;
        DmaBuffer descriptor, buffer;
    };

    static std::optional<DescriptorRing> allocate(int count) {
        const auto descriptors = DmaBuffer::allocate(count * DESCRIPTOR_BYTES);
        const auto buffers = DmaBuffer::allocate(count * BUFFER_BYTES);
        if (!descriptors || !buffers)
            return std::nullopt;
        return DescriptorRing(count, *descriptors, *buffers);
    }

    int count() const { return count_; }
    const DmaBuffer& descriptors() const { return descriptors_; }

    // Slot 3 has its descriptor at byte 48 and its buffer at byte 6144. The index must lie below
    // count().
    Slot at(int index) const {
        return {index, index == count_ - 1, descriptors_.slice(index * DESCRIPTOR_BYTES, DESCRIPTOR_BYTES),
                buffers_.slice(index * BUFFER_BYTES, BUFFER_BYTES)};
    }
    Slot current() const { return at(current_); }
    // After slot 7 of 8 comes slot 0.
    Slot next() const { return at((current_ + 1) % count_); }
    void advance() { current_ = (current_ + 1) % count_; }

private:
    DescriptorRing(int count, DmaBuffer descriptors, DmaBuffer buffers)
        : count_(count), descriptors_(descriptors), buffers_(buffers) {}

    int count_;
    DmaBuffer descriptors_, buffers_;
    int current_ = 0;
};
