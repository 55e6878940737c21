#pragma once

#include <type_traits>

#include "lib/base/bytes.h"
#include "lib/platform/registers.h"

// A piece of the DMA pool, which the processor and a device both read and write. Copies name the same memory.
// Every access is checked against its size and raises IndexError outside it.
class DmaBuffer {
public:
    // Zeroed and page-aligned; none when the pool is used up.
    static std::optional<DmaBuffer> allocate(size_t size);

    Address address() const { return address_; }
    size_t size() const { return size_; }
    DmaBuffer slice(size_t offset, size_t size) const;

    // A field of a descriptor, which the device may change at any moment: one access, in program order.
    template <typename Word>
    Word get(Register<Word> field) const {
        return *word_at<Word>(field.offset);
    }
    template <typename Word>
    void put(Register<Word> field, std::type_identity_t<Word> value) const {
        *word_at<Word>(field.offset) = value;
    }

    // The payload in bulk, for while the device is known to leave it alone.
    ByteSpan bytes() const { return {reinterpret_cast<uint8_t*>(address_), size_}; }
    void read(size_t offset, ByteSpan destination) const;
    void write(size_t offset, ByteView source) const;
    void clear() const;

private:
    DmaBuffer(Address address, size_t size) : address_(address), size_(size) {}

    template <typename Word>
    volatile Word* word_at(size_t offset) const {
        Bytes::require(bytes(), offset, sizeof(Word));
        // Keeps the compiler from moving a payload's copy across the descriptor access that hands it over.
        asm volatile("" ::: "memory");
        return reinterpret_cast<volatile Word*>(address_ + offset);
    }

    Address address_;
    size_t size_;
};
