/*
 * Carries commands to HD Audio codecs and brings back their answers, all by polling. start()
 * resets the controller, collects the codecs' addresses and sets the rings going if there are any
 * codecs. command() then sends one word at a time, over the rings until they fail once and through
 * the immediate registers from then on. Answers that stay out there are counted, and a link with
 * too many of them is dead and replies 0 without touching the hardware.
 */
#include "lib/sound/hda_link.h"

#include <tuple>

namespace {

constexpr Register32 GLOBAL_CONTROL{0x08}, INTERRUPT_CONTROL{0x20}, IMMEDIATE_COMMAND{0x60}, IMMEDIATE_RESPONSE{0x64};
constexpr Register16 WAKE_ENABLE{0x0C}, CODEC_STATUS{0x0E}, IMMEDIATE_STATUS{0x68};
constexpr uint8_t CONTROLLER_RUNNING = 1 << 0, IMMEDIATE_BUSY = 1 << 0, IMMEDIATE_VALID = 1 << 1;
constexpr int CODECS = 15;
// One bit for each of the addresses 0 to 14, which makes 0x7FFF. A reading of 0xFFFF therefore
// cannot come from codecs alone.
constexpr uint16_t ALL_CODECS = (1 << CODECS) - 1, CONTROLLER_GONE = 0xFFFF;

// The two rings have register blocks of nearly the same shape.
constexpr uint32_t COMMAND_RING = 0x40, RESPONSE_RING = 0x50;
constexpr Register64 RING_BASE{0x00};
constexpr Register16 RING_WRITE{0x08}, COMMAND_READ{0x0A}, RESPONSE_COUNT{0x0A};
constexpr Register8 COMMAND_READ_HIGH{0x0B}, RING_CONTROL{0x0C}, RESPONSE_STATUS{0x0D}, RING_SIZE{0x0E};
constexpr uint16_t POINTER_RESET = 1 << 15;
constexpr uint8_t RING_RUN = 1 << 1, RESPONSE_DONE = 0b101, SIZE_CODE = 0b11;
constexpr uint32_t COMMAND_BYTES = 4, RESPONSE_BYTES = 8, UNSOLICITED = 1 << 4;

constexpr Ticks RESET_TICKS = 10, IN_RESET_TICKS = 2, CODEC_WAKE_TICKS = 3, COMMAND_TICKS = 2;

// Registers are little-endian, so the low byte has the same offset as the whole. That lets
// bits_in_time() poll flags in bits 0 to 7 of wider registers.
constexpr Register8 low_byte(auto r) {
    return {r.offset};
}

} // namespace

// The commands get the first half of the memory and the responses the second. Even 256 responses
// of 8 bytes take just 2048 of the 4096 bytes.
HDALink::HDALink(Registers registers, DmaBuffer memory)
    : registers_(registers),
      commands_{registers.at(COMMAND_RING), memory.slice(0, RING_BYTES)},
      responses_{registers.at(RESPONSE_RING), memory.slice(RING_BYTES, RING_BYTES)} {}

// The wanted value must lie within the mask, or the comparison can never hold.
bool HDALink::bits_in_time(const Registers& block, Register8 r, uint8_t mask, uint8_t wanted, Ticks timeout) {
    return wait_until(timeout, [&] { return (block.get(r) & mask) == wanted; });
}

std::vector<int> HDALink::start() {
    reset_controller();
    const uint16_t announced = registers_.get(CODEC_STATUS);
    std::vector<int> addresses;
    // Bit n stands for the codec at address n, so 0b101 gives addresses 0 and 2.
    for (int address = 0; address < CODECS && announced != CONTROLLER_GONE; ++address)
        if (announced >> address & 1)
            addresses.push_back(address);
    if (!addresses.empty())
        start_rings();
    return addresses;
}

void HDALink::stop() {
    // The rings are halted first, so that no transfer is under way when the reset begins.
    stop_rings();
    registers_.clear(GLOBAL_CONTROL, CONTROLLER_RUNNING);
}

// A controller that does not come back shows up as one without codecs.
void HDALink::reset_controller() {
    stop_rings();
    // Writing ones clears the old announcements, so what start() reads afterwards comes from this
    // reset.
    registers_.put(CODEC_STATUS, ALL_CODECS);
    registers_.clear(GLOBAL_CONTROL, CONTROLLER_RUNNING);
    bits_in_time(registers_, low_byte(GLOBAL_CONTROL), CONTROLLER_RUNNING, 0, RESET_TICKS);
    wait_ticks(IN_RESET_TICKS);
    registers_.set(GLOBAL_CONTROL, CONTROLLER_RUNNING);
    bits_in_time(registers_, low_byte(GLOBAL_CONTROL), CONTROLLER_RUNNING, CONTROLLER_RUNNING, RESET_TICKS);
    // Written after the reset, during which the controller would not take them. Nothing here waits
    // for an interrupt.
    registers_.put(INTERRUPT_CONTROL, 0);
    registers_.put(WAKE_ENABLE, 0);
    // The codecs need a moment after the reset to announce themselves; read too early, the status
    // would miss some.
    wait_ticks(CODEC_WAKE_TICKS);
}

// Takes the largest size on offer. A controller that offers none has 256 entries.
void HDALink::Ring::place() {
    constexpr uint32_t ENTRIES[] = {2, 16, 256};
    const uint8_t size = registers.get(RING_SIZE), offered = size >> 4;
    // The upper half of the register has a bit for each size on offer: 0x40 offers 256 entries and
    // gives code 2, 0x20 offers 16 and gives 1, 0x10 offers 2 and gives 0.
    const uint8_t code = offered == 0 || offered & 0b100 ? 2 : offered >> 1 & 1;
    registers.put(RING_SIZE, (size & ~SIZE_CODE) | code);
    registers.put(RING_BASE, memory.address());
    entries = ENTRIES[code];
    at = 0;
}

void HDALink::start_rings() {
    commands_.place();
    responses_.place();

    // Some controllers show the reset bit while it is set, others never do.
    constexpr uint8_t RESETTING = POINTER_RESET >> 8;
    commands_.registers.put(COMMAND_READ, POINTER_RESET);
    // A short wait whose outcome does not matter, because of the controllers that never show the
    // bit. The wait after it makes sure that the bit is gone before the ring runs.
    bits_in_time(commands_.registers, COMMAND_READ_HIGH, RESETTING, RESETTING, 1);
    commands_.registers.put(COMMAND_READ, 0);
    bits_in_time(commands_.registers, COMMAND_READ_HIGH, RESETTING, 0, RESET_TICKS);
    // Both write pointers go to 0 to match the entry that place() left in the rings.
    commands_.registers.put(RING_WRITE, 0);

    responses_.registers.put(RING_WRITE, POINTER_RESET);
    responses_.registers.put(RESPONSE_COUNT, 1);
    responses_.registers.put(RESPONSE_STATUS, RESPONSE_DONE);

    for (const Ring* ring : {&commands_, &responses_})
        ring->registers.put(RING_CONTROL, RING_RUN);
}

void HDALink::stop_rings() {
    // Both are told to stop before either is waited for. An engine may still finish a transfer,
    // and its run bit drops when it is done.
    for (const Ring* ring : {&commands_, &responses_})
        ring->registers.put(RING_CONTROL, 0);
    for (const Ring* ring : {&commands_, &responses_})
        bits_in_time(ring->registers, RING_CONTROL, RING_RUN, 0, RESET_TICKS);
}

uint32_t HDALink::command(int codec, int node, uint32_t verb) {
    if (dead())
        return 0;
    // Codec, node and verb take 4, 8 and 20 bits: codec 0, node 0x14 and verb 0xF0009 make
    // 0x014F0009.
    const uint32_t word = (codec & 0xFu) << 28 | (node & 0xFFu) << 20 | (verb & 0xFFFFF);
    if (!immediate_) {
        if (const auto answer = ring_command(word))
            return *answer;
        // The same word is sent again below, so a codec whose answer got lost may carry it out
        // twice. The rings stop first, as the immediate registers are not to be used while they
        // run.
        immediate_ = true;
        stop_rings();
    }
    const auto answer = immediate_command(word);
    if (!answer)
        ++timeouts_;
    return answer.value_or(0);
}

// The ring never fills: each command waits for its answer.
std::optional<uint32_t> HDALink::ring_command(uint32_t word) {
    // The write pointer names the last entry written, so the first command goes to entry 1. The
    // word must be in memory before the pointer moves, since that is what makes the controller
    // fetch it.
    commands_.step();
    commands_.memory.put(Register32{commands_.at * COMMAND_BYTES}, word);
    commands_.registers.put(RING_WRITE, commands_.at);
    std::optional<uint32_t> answer;
    std::ignore = wait_until(COMMAND_TICKS, [&] { return (answer = next_response()).has_value(); });
    return answer;
}

std::optional<uint32_t> HDALink::next_response() {
    // The modulo keeps a wild reading within the ring, so the loop below ends after one lap at
    // most.
    const uint32_t newest = responses_.registers.get(RING_WRITE) % responses_.entries;
    while (responses_.at != newest) {
        responses_.step();
        // The controller goes on only when each response has been acknowledged.
        responses_.registers.put(RESPONSE_STATUS, RESPONSE_DONE);
        const uint32_t offset = responses_.at * RESPONSE_BYTES;
        // The second half of an entry tells whether a codec spoke up unasked. Such entries are
        // skipped, or they would be taken for the answer to the command.
        if (!(responses_.memory.get(Register32{offset + 4}) & UNSOLICITED))
            return responses_.memory.get(Register32{offset});
    }
    return std::nullopt;
}

std::optional<uint32_t> HDALink::immediate_command(uint32_t word) {
    if (!bits_in_time(registers_, low_byte(IMMEDIATE_STATUS), IMMEDIATE_BUSY, 0, COMMAND_TICKS))
        return std::nullopt;
    registers_.put(IMMEDIATE_STATUS, IMMEDIATE_VALID); // clears the last answer
    registers_.put(IMMEDIATE_COMMAND, word);
    // Setting the busy bit sends the word, so the command must be written before it.
    registers_.put(IMMEDIATE_STATUS, IMMEDIATE_BUSY);
    if (!bits_in_time(registers_, low_byte(IMMEDIATE_STATUS), IMMEDIATE_VALID, IMMEDIATE_VALID, COMMAND_TICKS))
        return std::nullopt;
    return registers_.get(IMMEDIATE_RESPONSE);
}
