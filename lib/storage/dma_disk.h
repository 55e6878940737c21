#pragma once

#include "lib/platform/dma_buffer.h"
#include "lib/storage/disk.h"

// A disk whose controller moves data by DMA. It cuts requests into commands over whole device blocks and carries them
// through one bounce buffer; a driver supplies only the commands.
class DmaDisk : public Disk {
public:
    static constexpr int BUFFER_BYTES = 0x8000;
    static constexpr Ticks TIMEOUT_TICKS = 500;

protected:
    enum class Direction { READ, WRITE };

    // A name from an IDENTIFY answer, trimmed, with a space for each unprintable byte.
    static std::string printable(std::string_view field);

    [[nodiscard]] bool allocate_buffer();
    const DmaBuffer& buffer() const { return buffer_.value(); }
    // For a device that takes less than the buffer in one command.
    void limit_transfers(int64_t bytes);

private:
    // The share of a request that one command moves.
    struct Piece {
        int64_t block;
        int blocks;
        size_t skipped; // bytes of the first block that lie before the request
        size_t length;
    };

    // Moves whole device blocks between the device and the start of the buffer.
    virtual bool transfer(int64_t block, int count, Direction direction) = 0;

    bool read_sectors(int64_t lba, ByteSpan bytes) final;
    bool write_sectors(int64_t lba, ByteView bytes) final;
    Piece first_piece(int64_t lba, size_t length) const;

    std::optional<DmaBuffer> buffer_;
    size_t max_transfer_bytes_ = BUFFER_BYTES;
};
