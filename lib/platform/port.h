/*
 * Forwards port, memory and tick access to the HW primitives one for one, so callers get the same
 * widths, order and effects as from those.
 */
#pragma once

#include "lib/platform/hw.h"

// The everyday primitives under short names.
namespace Port {

inline uint8_t inb(uint16_t port) {
    return HW::hw_inb(port);
}

inline uint16_t inw(uint16_t port) {
    return HW::hw_inw(port);
}

inline uint32_t inl(uint16_t port) {
    return HW::hw_inl(port);
}

// The port comes first and the value second, the reverse of outb in Linux's sys/io.h.
inline void outb(uint16_t port, uint8_t value) {
    HW::hw_outb(port, value);
}

inline void outw(uint16_t port, uint16_t value) {
    HW::hw_outw(port, value);
}

inline void outl(uint16_t port, uint32_t value) {
    HW::hw_outl(port, value);
}

inline uint32_t peek32(Address address) {
    return HW::hw_peek32(address);
}

inline void poke32(Address address, uint32_t value) {
    HW::hw_poke32(address, value);
}

inline Ticks ticks() {
    return HW::hw_ticks();
}

} // namespace Port
