#pragma once

#include <type_traits>

#include "lib/platform/hw.h"

// A device register: its offset in a block, and its width as a type.
template <typename Word>
struct Register {
    uint32_t offset;
};

using Register8 = Register<uint8_t>;
using Register16 = Register<uint16_t>;
using Register32 = Register<uint32_t>;
// Reached as two 32-bit halves, low half first, which every device accepts.
using Register64 = Register<uint64_t>;

// A device's block of registers, in memory or in port space.
class Registers {
public:
    // Maps the block. There is none at address 0 or beyond the kernel's reach.
    static std::optional<Registers> map(Address base, uint64_t length) {
        if (base == 0 || !HW::hw_map(base, length))
            return std::nullopt;
        return Registers(Space::MEMORY, base);
    }

    static Registers ports(uint16_t base) { return {Space::PORTS, base}; }

    Address base() const { return base_; }
    // The block that begins further on in this one.
    Registers at(uint64_t offset) const { return {space_, base_ + offset}; }

    uint8_t get(Register8 r) const { return in_ports() ? HW::hw_inb(port(r)) : HW::hw_peek8(address(r)); }
    uint16_t get(Register16 r) const { return in_ports() ? HW::hw_inw(port(r)) : HW::hw_peek16(address(r)); }
    uint32_t get(Register32 r) const { return in_ports() ? HW::hw_inl(port(r)) : HW::hw_peek32(address(r)); }
    uint64_t get(Register64 r) const {
        const uint64_t low = get(Register32{r.offset});
        return low | uint64_t{get(Register32{r.offset + 4})} << 32;
    }

    void put(Register8 r, uint8_t value) const {
        in_ports() ? HW::hw_outb(port(r), value) : HW::hw_poke8(address(r), value);
    }
    void put(Register16 r, uint16_t value) const {
        in_ports() ? HW::hw_outw(port(r), value) : HW::hw_poke16(address(r), value);
    }
    void put(Register32 r, uint32_t value) const {
        in_ports() ? HW::hw_outl(port(r), value) : HW::hw_poke32(address(r), value);
    }
    void put(Register64 r, uint64_t value) const {
        put(Register32{r.offset}, static_cast<uint32_t>(value));
        put(Register32{r.offset + 4}, static_cast<uint32_t>(value >> 32));
    }

    // Read, change some bits, write back.
    template <typename Word>
    void set(Register<Word> r, std::type_identity_t<Word> bits) const {
        put(r, static_cast<Word>(get(r) | bits));
    }
    template <typename Word>
    void clear(Register<Word> r, std::type_identity_t<Word> bits) const {
        put(r, static_cast<Word>(get(r) & ~bits));
    }

private:
    enum class Space { MEMORY, PORTS };

    Registers(Space space, Address base) : space_(space), base_(base) {}

    bool in_ports() const { return space_ == Space::PORTS; }
    Address address(auto r) const { return base_ + r.offset; }
    uint16_t port(auto r) const { return static_cast<uint16_t>(address(r)); }

    Space space_;
    Address base_;
};
