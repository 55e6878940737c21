/*
 * Decodes what a widget reports about itself and sends the verbs that put it on a playback path.
 * The capabilities word, read once at construction, gives the type and decides which other
 * questions and settings make sense. Amplifier details and sample rates come from the widget or,
 * where it has none of its own, from its function group. Settings for amplifiers and power are
 * skipped on a widget that lacks the feature, so a caller can apply them along a whole path.
 */
#include "lib/sound/hda_widget.h"

#include <algorithm>

namespace {

using enum HDANode::Parameter;
using enum HDANode::Verb;

constexpr uint32_t HAS_INPUT_AMPLIFIER = 1 << 1, HAS_OUTPUT_AMPLIFIER = 1 << 2, OWN_AMPLIFIER_PARAMETERS = 1 << 3,
                   HAS_CONNECTION_LIST = 1 << 8, DIGITAL = 1 << 9, HAS_POWER_CONTROL = 1 << 10;
constexpr uint32_t HEADPHONE_DRIVE = 1 << 3, OUTPUT_CAPABLE = 1 << 4, EAPD_CAPABLE = 1 << 16;
constexpr uint32_t RATE_44100 = 1 << 5, RATE_48000 = 1 << 6, MUTE_CAPABLE = 1u << 31;
constexpr uint32_t NOTHING_ATTACHED = 1, LINE_OUT = 0, SPEAKER = 1, HEADPHONE = 2;

constexpr uint16_t POWER_ON = 0, PIN_OUTPUT = 1 << 6, PIN_HEADPHONE_AMPLIFIER = 1 << 7, EAPD_ON = 1 << 1;
constexpr uint16_t AMPLIFIER_OUTPUT = 1 << 15, AMPLIFIER_INPUT = 1 << 14, AMPLIFIER_BOTH_SIDES = 3 << 12,
                   AMPLIFIER_MUTE = 1 << 7;

constexpr uint32_t default_device(uint32_t configuration) {
    return configuration >> 20 & 0xF;
}

} // namespace

// The capabilities are read through node_, not the moved-from parameter. This relies on node_
// being declared before capabilities_.
HDAWidget::HDAWidget(HDANode node, HDANode group)
    : node_(std::move(node)), group_(std::move(group)), capabilities_(node_.parameter(WIDGET_CAPABILITIES)) {}

// A node that does not answer reads as 0, which has a converter's type but none of its capabilities.
bool HDAWidget::is_analog_converter() const {
    return capabilities_ != 0 && type() == Type::CONVERTER_OUT && !(capabilities_ & DIGITAL);
}

bool HDAWidget::passes_sound() const {
    return type() == Type::PIN || type() == Type::MIXER || type() == Type::SELECTOR;
}

bool HDAWidget::is_analog_output_pin() const {
    return type() == Type::PIN && !(capabilities_ & DIGITAL) && node_.parameter(PIN_CAPABILITIES) & OUTPUT_CAPABLE;
}

bool HDAWidget::has_output_device() const {
    // The top two bits tell how the pin is connected and bits 20 to 23 what the device is.
    // 0x411111F0 names a speaker, but its top bits are 1, so the pin counts as empty.
    const uint32_t configuration = node_.send(GET_CONFIGURATION), device = default_device(configuration);
    return configuration >> 30 != NOTHING_ATTACHED && (device == LINE_OUT || device == SPEAKER || device == HEADPHONE);
}

const std::vector<int>& HDAWidget::sources() {
    if (!sources_)
        sources_ = capabilities_ & HAS_CONNECTION_LIST ? node_.connections() : std::vector<int>();
    return *sources_;
}

bool HDAWidget::plays_48000() const {
    // Rates of 0 mean that the widget leaves the answer to its group.
    const uint32_t own = node_.parameter(PCM_RATES), rates = own != 0 ? own : group_.parameter(PCM_RATES);
    // If neither rate is reported, 48 kHz is assumed.
    return rates & RATE_48000 || !(rates & RATE_44100);
}

HDAWidget::Amplifier HDAWidget::output_amplifier() const {
    return capabilities_ & HAS_OUTPUT_AMPLIFIER ? amplifier(OUTPUT_AMPLIFIER) : Amplifier{};
}

HDAWidget::Amplifier HDAWidget::amplifier(HDANode::Parameter which) const {
    const uint32_t description = (capabilities_ & OWN_AMPLIFIER_PARAMETERS ? node_ : group_).parameter(which);
    // The offset is limited to the highest step, so a description with offset 0x57 and steps 0x4A
    // yields gain 0x4A.
    const int offset = description & 0x7F, steps = description >> 8 & 0x7F;
    return {.zero_db_gain = std::min(offset, steps), .can_mute = (description & MUTE_CAPABLE) != 0};
}

void HDAWidget::power_up() const {
    if (capabilities_ & HAS_POWER_CONTROL)
        node_.send(SET_POWER_STATE, POWER_ON);
}

void HDAWidget::listen_to(int source) {
    // The codec selects by position in the list, not by node id: with sources 12, 13 and 14,
    // listening to 13 sends 1. The source must be in the list, or the index points past its end.
    const int index = std::ranges::find(sources(), source) - sources().begin();
    // A mixer adds all its inputs and has nothing to select.
    if (type() != Type::MIXER)
        node_.send(SET_CONNECTION_SELECT, index);
    // Each input of an amplifier has its own gain, addressed by the four index bits from bit 8 up.
    // The mask keeps the index out of the side bits above them.
    if (capabilities_ & HAS_INPUT_AMPLIFIER)
        node_.send(SET_AMPLIFIER, AMPLIFIER_INPUT | AMPLIFIER_BOTH_SIDES | (index & 0xF) << 8 |
                                      amplifier(INPUT_AMPLIFIER).zero_db_gain);
}

void HDAWidget::set_output_gain(std::optional<int> gain) const {
    // A gain of 0 is the lowest step and not silence. Only a missing gain sets the mute bit, which
    // lies just above the seven gain bits.
    if (capabilities_ & HAS_OUTPUT_AMPLIFIER)
        node_.send(SET_AMPLIFIER, AMPLIFIER_OUTPUT | AMPLIFIER_BOTH_SIDES | gain.value_or(AMPLIFIER_MUTE));
}

void HDAWidget::switch_on_pin() const {
    const uint32_t pin = node_.parameter(PIN_CAPABILITIES);
    // The headphone amplifier needs both a pin that can drive it and firmware that names
    // headphones as the device.
    const bool headphones = pin & HEADPHONE_DRIVE && default_device(node_.send(GET_CONFIGURATION)) == HEADPHONE;
    node_.send(SET_PIN_CONTROL, PIN_OUTPUT | (headphones ? PIN_HEADPHONE_AMPLIFIER : 0));
    // This powers the external amplifier that a laptop's speakers have.
    if (pin & EAPD_CAPABLE)
        node_.send(SET_EAPD, EAPD_ON);
}

// Some converters take a stream only once they have a format.
void HDAWidget::start_converter(int stream_tag, uint16_t format) const {
    node_.send(SET_CONVERTER_FORMAT, format);
    // The tag lies above the four channel bits, which stay 0: tag 1 is sent as 0x10.
    node_.send(SET_CONVERTER_STREAM, stream_tag << 4);
}
