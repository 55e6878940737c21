/*
 * Takes pieces from the DMA pool and copies payloads in and out of them; read() and write() both
 * go through slice(), whose bounds check covers the whole copy before a byte moves.
 */
#include "lib/platform/dma_buffer.h"

#include <algorithm>

std::optional<DmaBuffer> DmaBuffer::allocate(size_t size) {
    if (const auto address = HW::hw_dma(size))
        return DmaBuffer(*address, size);
    return std::nullopt;
}

DmaBuffer DmaBuffer::slice(size_t offset, size_t size) const {
    Bytes::require(bytes(), offset, size);
    // The offset counts from this piece's start, so slices can be cut from slices.
    return {address_ + offset, size};
}

void DmaBuffer::read(size_t offset, ByteSpan destination) const {
    std::ranges::copy(slice(offset, destination.size()).bytes(), destination.begin());
}

void DmaBuffer::write(size_t offset, ByteView source) const {
    std::ranges::copy(source, slice(offset, source.size()).bytes().begin());
}

void DmaBuffer::clear() const {
    std::ranges::fill(bytes(), 0);
}
