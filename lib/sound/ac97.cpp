/*
 * Plays sound through an AC'97 controller by way of port registers and a list of DMA descriptors.
 * probe() finds the device, gets its memory, resets the codec and settles the rate; the
 * constructor then fills the descriptor list once. After that a queued buffer just moves the
 * engine's last valid index, and progress is polled from the engine's own registers. stop_card()
 * leaves the engine reset with the list's address loaded, which start_card() relies on.
 */
#include "lib/sound/ac97.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/platform/pci.h"

namespace {

// The mixer holds the codec's registers.
constexpr int MIXER_BAR = 0;
constexpr Register16 MIXER_RESET{0x00}, MASTER_VOLUME{0x02}, PCM_OUT_VOLUME{0x18}, EXTENDED_AUDIO_ID{0x28},
    EXTENDED_AUDIO_CONTROL{0x2A}, FRONT_DAC_RATE{0x2C};
constexpr uint16_t VARIABLE_RATE = 1 << 0, MUTE = 1 << 15, QUIETEST_STEP = 63, PCM_UNITY_GAIN = 0x0808;
constexpr int PREFERRED_RATE = 22050, FIXED_RATE = 48000, LOWEST_RATE = 8000;

// The bus master holds the DMA engines.
constexpr int BUS_MASTER_BAR = 1;
constexpr Register32 PCM_OUT_BDBAR{0x10}, GLOBAL_CONTROL{0x2C}, GLOBAL_STATUS{0x30};
constexpr Register16 PCM_OUT_STATUS{0x16}, PCM_OUT_PICB{0x18};
constexpr Register8 PCM_OUT_CIV{0x14}, PCM_OUT_LVI{0x15}, PCM_OUT_CONTROL{0x1B};
constexpr uint8_t CONTROL_RUN = 1 << 0, CONTROL_RESET = 1 << 1;
constexpr uint16_t STATUS_HALTED = 1 << 0, STATUS_CLEAR_BITS = 0x1C;
constexpr uint32_t COLD_RESET_DONE = 1 << 1, CODEC_READY = 1 << 8;
constexpr Ticks CODEC_TICKS = 20, RESET_TICKS = 10;

// The controller counts lengths in 16-bit values, two to a frame.
constexpr int DESCRIPTOR_BYTES = 8, CHANNELS = 2;
constexpr Register32 DESCRIPTOR_ADDRESS{0}, DESCRIPTOR_LENGTH{4};
constexpr uint32_t BUFFER_UNDERRUN_SILENT = 1 << 30;

// None for a bar that is unset or that decodes memory, since the registers are reached through
// ports here.
std::optional<Registers> port_range(PCI::Location device, int bar) {
    if (PCI::bar(device, bar) == 0 || PCI::memory_region(device, bar) != 0)
        return std::nullopt;
    return Registers::ports(PCI::bar(device, bar));
}

void reset_codec(const Registers& mixer, const Registers& bus_master) {
    bus_master.put(GLOBAL_CONTROL, COLD_RESET_DONE);
    std::ignore = wait_until(CODEC_TICKS, [&] { return bus_master.get(GLOBAL_STATUS) & CODEC_READY; });
    // Any value written here resets the mixer, so the volumes have to come after it. A master
    // volume of 0 means no attenuation.
    mixer.put(MIXER_RESET, 1);
    mixer.put(MASTER_VOLUME, 0);
    mixer.put(PCM_OUT_VOLUME, PCM_UNITY_GAIN);
}

// The rate register reads back what the codec took, which need not be what was asked for. A
// reading of 0 is below LOWEST_RATE, so the card then counts as fixed at 48000.
int choose_rate(const Registers& mixer) {
    if (!(mixer.get(EXTENDED_AUDIO_ID) & VARIABLE_RATE))
        return FIXED_RATE;
    mixer.set(EXTENDED_AUDIO_CONTROL, VARIABLE_RATE);
    mixer.put(FRONT_DAC_RATE, PREFERRED_RATE);
    const int taken = mixer.get(FRONT_DAC_RATE);
    return taken < LOWEST_RATE ? FIXED_RATE : taken;
}

} // namespace

std::unique_ptr<SoundCard> AC97::probe() {
    const auto device = PCI::find(VENDOR, DEVICE);
    if (!device)
        return nullptr;
    const auto mixer = port_range(*device, MIXER_BAR), bus_master = port_range(*device, BUS_MASTER_BAR);
    const auto ring = DmaBuffer::allocate(RING_BYTES), descriptors = DmaBuffer::allocate(BUFFERS * DESCRIPTOR_BYTES);
    if (!mixer || !bus_master || !ring || !descriptors)
        return nullptr;
    PCI::enable(*device);
    reset_codec(*mixer, *bus_master);
    // The rate is chosen after the codec's reset, which would undo it.
    return std::unique_ptr<SoundCard>(new AC97({*mixer, *bus_master, *ring, *descriptors}, choose_rate(*mixer)));
}

AC97::AC97(const Hardware& hardware, int rate)
    : SoundCard(hardware.ring, rate),
      mixer_(hardware.mixer),
      bus_master_(hardware.bus_master),
      descriptors_(hardware.descriptors) {
    for (int index = 0; index < BUFFERS; ++index) {
        const DmaBuffer descriptor = descriptors_.slice(index * DESCRIPTOR_BYTES, DESCRIPTOR_BYTES);
        descriptor.put(DESCRIPTOR_ADDRESS, buffer(index).address());
        // The count has the low 16 bits, so it must stay below 65536 or it would run into the
        // flags.
        descriptor.put(DESCRIPTOR_LENGTH, BUFFER_UNDERRUN_SILENT | CARD_FRAMES_PER_BUFFER * CHANNELS);
    }
}

std::string AC97::description() const {
    return fmt::format("AC97 sound card, {} Hz", card_rate());
}

void AC97::apply_volume() {
    const int percent = volume_percent();
    // The register counts steps of attenuation, left in the high byte and right in the low one.
    // The square makes low volumes finer: 100 gives 0, and 50 gives 63 - 15 = 48, written as
    // 0x3030.
    const int attenuation = QUIETEST_STEP - QUIETEST_STEP * percent * percent / (100 * 100);
    mixer_.put(MASTER_VOLUME, percent == 0 ? MUTE : attenuation << 8 | attenuation);
}

void AC97::stop_card() {
    bus_master_.put(PCM_OUT_CONTROL, 0);
    // The engine must not be running when it is reset. It drops the bit itself once done, and the
    // reset wipes the list's address, so that is written last.
    bus_master_.put(PCM_OUT_CONTROL, CONTROL_RESET);
    std::ignore = wait_until(RESET_TICKS, [&] { return !(bus_master_.get(PCM_OUT_CONTROL) & CONTROL_RESET); });
    bus_master_.put(PCM_OUT_BDBAR, descriptors_.address());
}

void AC97::start_card() {
    bus_master_.put(PCM_OUT_STATUS, STATUS_CLEAR_BITS);
    bus_master_.put(PCM_OUT_CONTROL, CONTROL_RUN);
}

// An engine that ran dry and halted goes on by itself when this index moves.
void AC97::buffer_queued(int index) {
    bus_master_.put(PCM_OUT_LVI, index);
}

int AC97::running_queued_buffers() {
    const uint16_t status = bus_master_.get(PCM_OUT_STATUS);
    // These bits are cleared by writing ones. Writing back just those that were seen keeps another
    // one that came up in between.
    if (status & STATUS_CLEAR_BITS)
        bus_master_.put(PCM_OUT_STATUS, status & STATUS_CLEAR_BITS);
    if (status & STATUS_HALTED)
        return 0;
    // Counts from the playing buffer to the last one submitted, both included: with 5 submitted
    // and index 3 playing, 4 - 3 + 1 = 2. With none submitted the modulo yields BUFFERS, which the
    // minimum turns into 0.
    return std::min(floor_mod(submitted() - 1 - playing_index(), BUFFERS) + 1, submitted());
}

int AC97::frames_left_in_current() {
    return std::min(bus_master_.get(PCM_OUT_PICB) / CHANNELS, CARD_FRAMES_PER_BUFFER);
}

int AC97::playing_index() {
    return bus_master_.get(PCM_OUT_CIV) % BUFFERS;
}
