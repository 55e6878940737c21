/*
 * Plays sound through an HD Audio controller by looping one output stream over the ring of
 * buffers. probe() tries the controllers in turn; set_up() starts the command link, gathers the
 * codecs that have outputs and picks the stream, and the constructor connects the codecs to it.
 * During play, frames_since_last_look() turns the stream's position and the clock into progress,
 * and position_counted() clears what has played. Both keep their place in members that stop_card()
 * sets back to 0 along with the stream.
 */
#include "lib/sound/hd_audio.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/base/text.h"
#include "lib/platform/serial.h"

namespace {

constexpr uint32_t REGISTER_BYTES = 0x4000, STREAMS = 0x80, STREAM_BYTES = 0x20;
constexpr Register16 GLOBAL_CAPABILITIES{0x00};
constexpr uint16_t CONTROLLER_GONE = 0xFFFF;

constexpr Register8 STREAM_CONTROL{0x00}, STREAM_TAG_BYTE{0x02}, STREAM_STATUS{0x03};
constexpr Register32 POSITION{0x04}, RING_LENGTH{0x08};
constexpr Register16 LAST_VALID{0x0C}, STREAM_FORMAT{0x12};
constexpr Register64 DESCRIPTOR_LIST{0x18};
// The stream and the converters find each other by this tag, so both sides must be given the same
// one. Tag 0 conventionally means no stream.
constexpr uint8_t STREAM_RESET = 1 << 0, STREAM_RUN = 1 << 1, STATUS_CLEAR_BITS = 0x1C, STREAM_TAG = 1;
constexpr uint16_t FORMAT_48000 = 0x0011, FORMAT_44100 = 0x4011; // 16 bits, 2 channels
constexpr Ticks STREAM_TICKS = 10;

constexpr int DESCRIPTOR_BYTES = 16, RING_FRAMES = SoundCard::BUFFERS * SoundCard::CARD_FRAMES_PER_BUFFER;
constexpr Register64 DESCRIPTOR_ADDRESS{0};
constexpr Register32 DESCRIPTOR_LENGTH{8};

// The processor's caches are never flushed for the controller, so its DMA has to snoop them.
void allow_snooping(PCI::Location device) {
    constexpr uint16_t INTEL = 0x8086, AMD = 0x1022;
    constexpr uint8_t INTEL_TRAFFIC_CLASS = 0x44, INTEL_DEVICE_CONTROL = 0x78, AMD_MISC_CONTROL = 0x40;
    constexpr uint32_t TRAFFIC_CLASS_BITS = 7, INTEL_NO_SNOOP = 1 << 11, AMD_SNOOP = 1 << 17;
    // Both registers are read first, so that their other bits keep their values. Controllers of
    // other vendors are left as they are.
    if (PCI::vendor_id(device) == INTEL) {
        PCI::write(device, INTEL_TRAFFIC_CLASS, PCI::read(device, INTEL_TRAFFIC_CLASS) & ~TRAFFIC_CLASS_BITS);
        PCI::write(device, INTEL_DEVICE_CONTROL, PCI::read(device, INTEL_DEVICE_CONTROL) & ~INTEL_NO_SNOOP);
    } else if (PCI::vendor_id(device) == AMD) {
        PCI::write(device, AMD_MISC_CONTROL, PCI::read(device, AMD_MISC_CONTROL) | AMD_SNOOP);
    }
}

std::vector<HDACodec> codecs_with_outputs(const std::shared_ptr<HDALink>& link) {
    std::vector<HDACodec> codecs;
    // The link has to be started before a codec is built, because the codec's constructor already
    // sends commands over it.
    for (const int address : link->start())
        if (HDACodec codec(link, address); codec.has_outputs())
            codecs.push_back(std::move(codec));
    return codecs;
}

void log_controller(PCI::Location device, const std::vector<HDACodec>& codecs) {
    std::string found = codecs.empty() ? "no codec with outputs" : "codecs at";
    for (const HDACodec& codec : codecs)
        found += fmt::format(" {}", codec.address());
    Serial::log("hd audio: {}, {}", PCI::location_text(device), found);
    for (const HDACodec& codec : codecs)
        Serial::log("hd audio: codec {} {}: {}", codec.address(), codec.name(), codec.path_summary());
}

// The output streams' registers follow those of the input streams.
std::optional<Registers> first_output_stream(const Registers& controller) {
    // Bits 12 to 15 count the output streams and bits 8 to 11 the input streams. With 0x4401 there
    // are 4 of each, and the first output stream lies at 0x80 + 4 * 0x20 = 0x100. A controller
    // that does not answer reads as all ones, which would otherwise pass for 15 outputs.
    const uint16_t capabilities = controller.get(GLOBAL_CAPABILITIES);
    const int outputs = capabilities >> 12, inputs = capabilities >> 8 & 0xF;
    if (capabilities == CONTROLLER_GONE || outputs == 0)
        return std::nullopt;
    return controller.at(STREAMS + inputs * STREAM_BYTES);
}

} // namespace

std::unique_ptr<SoundCard> HDAudio::probe() {
    const auto controllers = PCI::all_of_subclass(CLASS_AND_SUBCLASS);
    if (controllers.empty())
        return nullptr;
    const auto ring = DmaBuffer::allocate(RING_BYTES), descriptors = DmaBuffer::allocate(BUFFERS * DESCRIPTOR_BYTES),
               link = DmaBuffer::allocate(HDALink::MEMORY_BYTES);
    if (!ring || !descriptors || !link)
        return nullptr;
    // A controller that was turned down must no longer use the shared memory when the next one
    // gets it, so set_up() stops the link before it gives up on a controller it has started.
    for (const PCI::Location device : controllers)
        if (auto card = set_up(device, {*ring, *descriptors, *link}))
            return card;
    return nullptr;
}

std::unique_ptr<SoundCard> HDAudio::set_up(PCI::Location device, const Memory& memory) {
    // A device in a low-power state does not answer at its memory region, so it is woken before
    // its registers are used.
    PCI::wake_up(device);
    const auto registers = Registers::map(PCI::memory_region(device, 0), REGISTER_BYTES);
    if (!registers)
        return nullptr;
    PCI::enable(device);
    allow_snooping(device);

    const auto link = std::make_shared<HDALink>(*registers, memory.link);
    auto codecs = codecs_with_outputs(link);
    // Logged before the decision below, so that a controller that is turned down leaves a trace
    // too.
    log_controller(device, codecs);
    const auto stream = first_output_stream(*registers);
    if (codecs.empty() || !stream) {
        link->stop();
        return nullptr;
    }
    return std::unique_ptr<SoundCard>(new HDAudio(memory, *stream, std::move(codecs)));
}

// The base class is initialized first, so the rate is worked out while the parameter still holds
// the codecs; they move into codecs_ after that. A single codec that cannot play 48000 Hz brings
// the whole card down to 44100, as all of them listen to the same stream.
HDAudio::HDAudio(const Memory& memory, Registers stream, std::vector<HDACodec> codecs)
    : SoundCard(memory.ring, std::ranges::all_of(codecs, &HDACodec::plays_48000) ? 48000 : 44100),
      stream_(stream),
      descriptors_(memory.descriptors),
      codecs_(std::move(codecs)) {
    for (HDACodec& codec : codecs_)
        codec.connect(STREAM_TAG, format());
    for (int index = 0; index < BUFFERS; ++index) {
        const DmaBuffer descriptor = descriptors_.slice(index * DESCRIPTOR_BYTES, DESCRIPTOR_BYTES);
        descriptor.put(DESCRIPTOR_ADDRESS, buffer(index).address());
        descriptor.put(DESCRIPTOR_LENGTH, BUFFER_BYTES);
    }
}

// The converters and the stream both take their format from here, so the two cannot disagree.
uint16_t HDAudio::format() const {
    return card_rate() == 48000 ? FORMAT_48000 : FORMAT_44100;
}

std::string HDAudio::description() const {
    std::vector<std::string> names;
    for (const HDACodec& codec : codecs_)
        names.push_back(codec.name());
    return fmt::format("HD Audio, {}, {} Hz", Text::join(names, " + "), card_rate());
}

// The samples themselves are scaled where the amplifiers cannot do the job.
void HDAudio::apply_volume() {
    const int percent = volume_percent();
    for (const HDACodec& codec : codecs_)
        codec.apply_volume(percent);
    // One codec with a volume amplifier is enough to leave the samples at full gain, or they would
    // be turned down twice. At 0 the amplifiers must silence every path on every codec; otherwise
    // the samples are scaled to 0. In software 50 percent gives a quarter of the full gain.
    const bool by_amplifiers = percent > 0 ? std::ranges::any_of(codecs_, &HDACodec::volume_control)
                                           : std::ranges::all_of(codecs_, &HDACodec::mutes_every_path);
    set_software_gain(by_amplifiers ? FULL_GAIN : FULL_GAIN * percent * percent / (100 * 100));
}

// The register is compared with the value under the mask of the awaited bit, so the value must be
// either 0 or that very bit. With other bits set the wait would run to its end.
void HDAudio::control_stream(uint8_t value, uint8_t awaited_bit) {
    stream_.put(STREAM_CONTROL, value);
    HDALink::bits_in_time(stream_, STREAM_CONTROL, awaited_bit, value, STREAM_TICKS);
}

void HDAudio::stop_card() {
    // The stream is halted, put into reset and taken out again, each step awaited before the next.
    // The reset wipes the stream's registers, so tag, length, format and list address are written
    // anew below.
    control_stream(0, STREAM_RUN);
    control_stream(STREAM_RESET, STREAM_RESET);
    control_stream(0, STREAM_RESET);
    last_position_ = 0;
    silenced_ = 0;
    // The stream will run through buffers that nobody has filled yet, so the whole ring starts out
    // silent.
    for (int index = 0; index < BUFFERS; ++index)
        buffer(index).clear();

    stream_.put(STREAM_TAG_BYTE, STREAM_TAG << 4);
    stream_.put(RING_LENGTH, RING_BYTES);
    // This is the index of the last descriptor, not their number.
    stream_.put(LAST_VALID, BUFFERS - 1);
    stream_.put(STREAM_FORMAT, format());
    stream_.put(DESCRIPTOR_LIST, descriptors_.address());
}

void HDAudio::start_card() {
    stream_.put(STREAM_STATUS, STATUS_CLEAR_BITS);
    stream_.put(STREAM_CONTROL, STREAM_RUN);
}

// The position tells how far round the ring the stream has come; only the clock knows of whole laps that went by
// while the system was busy.
int64_t HDAudio::frames_since_last_look(int64_t by_clock) {
    // The register counts bytes, and the modulo turns a reading at the very end of the ring into
    // its start.
    const int position = stream_.get(POSITION) % RING_BYTES / FRAME_BYTES;
    const int moved = floor_mod(position - std::exchange(last_position_, position), RING_FRAMES);
    // Rounds to the nearest number of laps, so the clock may be off by almost half a ring. With a
    // ring of 1000 frames, a move from 900 to 100 is 200 frames; if the clock says 1250, (1250 -
    // 200 + 500) / 1000 gives 1 lap and 1200 frames in all. A clock that lags far behind would
    // give -1, hence the maximum.
    const int64_t laps = floor_div(by_clock - moved + RING_FRAMES / 2, RING_FRAMES);
    return moved + std::max<int64_t>(laps, 0) * RING_FRAMES;
}

void HDAudio::position_counted() {
    const int64_t finished = played_frames() / CARD_FRAMES_PER_BUFFER;
    if (finished == submitted())
        return reset();
    // Both counts run on from the start without wrapping, and the modulo finds the place in the
    // ring. If silenced_ is 3 and 5 buffers have finished, buffers 3 and 4 are cleared.
    for (; silenced_ < finished; ++silenced_)
        buffer(silenced_ % BUFFERS).clear();
}
