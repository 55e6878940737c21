/*
 * Turns requests in 512-byte sectors into transfers of whole device blocks. Reads and writes loop
 * over first_piece(), which cuts off what one command can move, and pass it through the buffer, so
 * allocate_buffer() has to succeed before the first request.
 */
#include "lib/storage/dma_disk.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/base/text.h"

std::string DmaDisk::printable(std::string_view field) {
    std::string text(field);
    // Replaced before stripping, so that zero bytes at the ends go too.
    std::ranges::replace_if(
        text, [](unsigned char byte) { return byte < ' ' || byte > '~'; }, ' ');
    return std::string(Text::strip(text));
}

bool DmaDisk::allocate_buffer() {
    buffer_ = DmaBuffer::allocate(BUFFER_BYTES);
    return buffer_.has_value();
}

void DmaDisk::limit_transfers(int64_t bytes) {
    // first_piece() rounds up to whole blocks, so the limit must be a multiple of the block size.
    max_transfer_bytes_ = std::min<int64_t>(bytes, BUFFER_BYTES);
}

// With 4096-byte blocks and a limit of 32768, that many bytes from sector 10 give block 1, 8
// blocks, 1024 bytes skipped and a length of 31744; the next piece starts at sector 72, on a block
// boundary.
DmaDisk::Piece DmaDisk::first_piece(int64_t lba, size_t length) const {
    const int sectors_per_block = block_bytes() / SECTOR_BYTES;
    const size_t skipped = lba % sectors_per_block * SECTOR_BYTES;
    const size_t end = std::min(skipped + length, max_transfer_bytes_);
    return {lba / sectors_per_block, ceil_div(static_cast<int>(end), block_bytes()), skipped, end - skipped};
}

bool DmaDisk::read_sectors(int64_t lba, ByteSpan bytes) {
    while (!bytes.empty()) {
        const Piece piece = first_piece(lba, bytes.size());
        if (!transfer(piece.block, piece.blocks, Direction::READ))
            return false;
        buffer().read(piece.skipped, bytes.first(piece.length));
        bytes = bytes.subspan(piece.length);
        lba += piece.length / SECTOR_BYTES;
    }
    return true;
}

bool DmaDisk::write_sectors(int64_t lba, ByteView bytes) {
    while (!bytes.empty()) {
        const Piece piece = first_piece(lba, bytes.size());
        // Blocks that the piece covers only in part keep the rest of what they hold.
        const bool whole = std::cmp_equal(piece.length, piece.blocks * block_bytes());
        if (!whole && !transfer(piece.block, piece.blocks, Direction::READ))
            return false;
        buffer().write(piece.skipped, bytes.first(piece.length));
        if (!transfer(piece.block, piece.blocks, Direction::WRITE))
            return false;
        bytes = bytes.subspan(piece.length);
        lba += piece.length / SECTOR_BYTES;
    }
    return true;
}
