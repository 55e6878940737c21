#pragma once

#include <cstddef>

// What lies behind the program, in this order. The linker script fills the table in. Code that named these addresses
// itself would change with the size of the X-ray's blobs, which describe that very code.
struct ImageTail {
    struct Range {
        char *begin, *end;

        size_t size() const { return end - begin; }
    };

    Range xray_classes, xray_map, dma_pool, process_stack;
};

extern "C" const ImageTail image_tail;
