/*
 * Turns the offsets and counts in a controller's capability registers into register blocks and
 * plain numbers. The blocks are checked against the mapped region first: a bad offset makes read()
 * fail, or ends the walk through the extended capabilities. port() relies on the check that read()
 * made for port_count ports.
 */
#include "lib/usb/xhci_layout.h"

namespace {

constexpr uint64_t REGION_BYTES = 0x10000;

constexpr Register32 CAP_LENGTH{0x00}, STRUCTURE_PARAMS_1{0x04}, STRUCTURE_PARAMS_2{0x08}, CAPABILITY_PARAMS_1{0x10},
    DOORBELL_OFFSET{0x14}, RUNTIME_OFFSET{0x18};
constexpr uint32_t NO_ANSWER = 0xFFFFFFFF, CONTEXTS_64_BYTES = 1 << 2;

constexpr uint64_t PORTS = 0x400, PORT_BYTES = 0x10;             // in the operational registers
constexpr uint64_t INTERRUPTER = 0x20, INTERRUPTER_BYTES = 0x20; // in the runtime registers
constexpr uint64_t DOORBELL_BYTES = 4;

constexpr Register32 CAPABILITY_HEADER{0};
constexpr uint64_t CAPABILITY_BYTES = 12; // as far as any is read
constexpr int MOST_CAPABILITIES = 64;

// Offset 0 is refused, since the capability registers themselves lie there. Twelve bytes at 0xFFF8
// would end at 0x10004, beyond the region.
bool in_region(uint64_t offset, uint64_t length) {
    return offset != 0 && offset % 4 == 0 && offset + length <= REGION_BYTES;
}

} // namespace

std::optional<XhciLayout> XhciLayout::read(Address region) {
    const auto registers = Registers::map(region, REGION_BYTES);
    // Reads give all ones where no device answers.
    if (!registers || registers->get(CAP_LENGTH) == NO_ANSWER)
        return std::nullopt;
    // The scratchpad count is split: bits 21 to 25 are its upper half, bits 27 to 31 its lower.
    // 0x10200000 gives 1 << 5 | 2, which is 34 pages.
    const uint32_t counts = registers->get(STRUCTURE_PARAMS_1), scratchpad = registers->get(STRUCTURE_PARAMS_2);
    // The narrowing keeps the lowest byte: 0x08000840 means 64 slots and 8 ports.
    const uint8_t slots = counts, ports = counts >> 24;
    const uint64_t operational = registers->get(CAP_LENGTH) & 0xFF;
    const uint64_t runtime = registers->get(RUNTIME_OFFSET) & ~0x1Fu, doorbells = registers->get(DOORBELL_OFFSET) & ~3u;
    if (!in_region(operational, PORTS + ports * PORT_BYTES) || !in_region(runtime, INTERRUPTER + INTERRUPTER_BYTES) ||
        !in_region(doorbells, (slots + 1) * DOORBELL_BYTES))
        return std::nullopt;
    return XhciLayout{
        .capabilities = *registers,
        .operational = registers->at(operational),
        .interrupter = registers->at(runtime + INTERRUPTER),
        .doorbells = registers->at(doorbells),
        .slot_count = slots,
        .port_count = ports,
        .context_bytes = registers->get(CAPABILITY_PARAMS_1) & CONTEXTS_64_BYTES ? 64 : 32,
        .scratchpad_pages = static_cast<int>((scratchpad >> 21 & 0x1F) << 5 | scratchpad >> 27),
    };
}

// Each header holds its kind and the distance to the next one, in words.
std::vector<Registers> XhciLayout::extended_capabilities(Capability wanted) const {
    std::vector<Registers> found;
    // The upper half counts 32-bit words. If it is 0 there is no list, and in_region() ends the
    // loop at once.
    uint64_t offset = (capabilities.get(CAPABILITY_PARAMS_1) >> 16) * 4;
    for (int count = 0; count < MOST_CAPABILITIES && in_region(offset, CAPABILITY_BYTES); ++count) {
        const uint32_t header = capabilities.at(offset).get(CAPABILITY_HEADER);
        if (static_cast<Capability>(header & 0xFF) == wanted)
            found.push_back(capabilities.at(offset));
        const uint8_t next = header >> 8;
        if (next == 0)
            break;
        offset += next * 4;
    }
    return found;
}

Registers XhciLayout::port(int number) const {
    // Port 1 is at 0x400, port 2 at 0x410.
    return operational.at(PORTS + (number - 1) * PORT_BYTES);
}
