/*
 * Finds out how sound can travel through a codec and sets that way up. The constructor reads the
 * widgets and searches from the output pins back to converters; connect() then powers, links and
 * starts the paths found. connect() also picks the amplifiers that apply_volume() turns, so before
 * it there is no volume to control.
 */
#include "lib/sound/hda_codec.h"

#include <algorithm>

#include "lib/base/numbers.h"
#include "lib/base/text.h"

namespace {

constexpr uint32_t AUDIO_FUNCTION_GROUP = 1, POWER_ON = 0;
constexpr Ticks POWER_TICKS = 10;

struct Vendor {
    uint16_t id;
    std::string_view name;
};

constexpr Vendor CODEC_VENDORS[] = {
    {0x10EC, "Realtek"},        {0x14F1, "Conexant"}, {0x111D, "IDT"},          {0x8384, "SigmaTel"},
    {0x11D4, "Analog Devices"}, {0x1106, "VIA"},      {0x1013, "Cirrus Logic"}, {0x1AF4, "QEMU"},
    {0x8086, "Intel"},          {0x10DE, "NVIDIA"},   {0x1002, "AMD"},
};

// The type is in the low byte, and the first audio group wins. A codec without one ends up with no
// widgets and no paths.
std::optional<HDANode> audio_function_group(const HDANode& root) {
    for (const HDANode& group : root.children())
        if ((group.parameter(HDANode::Parameter::FUNCTION_TYPE) & 0xFF) == AUDIO_FUNCTION_GROUP)
            return group;
    return std::nullopt;
}

// A link that has given up reads as 0, which ends the wait too.
void power_up(const HDANode& group) {
    // The answer holds the requested state in its low four bits and the actual state in the four
    // above. The wait looks at the actual one.
    group.send(HDANode::Verb::SET_POWER_STATE, POWER_ON);
    std::ignore =
        wait_until(POWER_TICKS, [&] { return (group.send(HDANode::Verb::GET_POWER_STATE) >> 4 & 0xF) == POWER_ON; });
}

} // namespace

HDACodec::HDACodec(const std::shared_ptr<HDALink>& link, int address) : address_(address) {
    const HDANode root(link, address);
    vendor_id_ = root.parameter(HDANode::Parameter::VENDOR_ID);
    function_group_ = audio_function_group(root);
    if (!function_group_)
        return;
    for (const HDANode& node : function_group_->children())
        widgets_.try_emplace(node.id(), node, *function_group_);
    // Pins that the firmware describes as connected to a device come first. The others are tried
    // just when those lead to no path at all.
    find_paths(Pins::DESCRIBED);
    // Some firmware leaves the pins undescribed.
    if (paths_.empty())
        find_paths(Pins::ALL);
}

void HDACodec::find_paths(Pins pins) {
    for (const auto& [id, widget] : widgets_) {
        if (!widget.is_analog_output_pin() || (pins == Pins::DESCRIBED && !widget.has_output_device()))
            continue;
        // Starts empty for each pin, since a widget that was a dead end at some depth from one pin
        // may be within reach from another. Two pins may therefore end at the same converter.
        std::map<int, int> shortest_tried;
        if (Path path{id}; extend(path, shortest_tried))
            paths_.push_back(std::move(path));
    }
}

// Depth first, to the first converter in the order of the connection lists. A widget is tried again only when a
// shorter way to it leaves more room behind it, so a loop in the graph is never followed.
bool HDACodec::extend(Path& path, std::map<int, int>& shortest_tried) {
    const auto found = widgets_.find(path.back());
    if (found == widgets_.end())
        return false;
    HDAWidget& widget = found->second;
    // Comes before the length check, so a converter may be the fifth and last widget of a path,
    // while any other widget in that place is refused.
    if (widget.is_analog_converter())
        return true;
    // A widget not met before starts at LONGEST_PATH. One that was tried as the third of a path is
    // refused as third or later, but searched again as second.
    int& shortest = shortest_tried.try_emplace(widget.id(), LONGEST_PATH).first->second;
    if (count_of(path) >= shortest || !widget.passes_sound())
        return false;
    shortest = count_of(path);

    // On success the path keeps its widgets through all the returns. On failure each source is
    // taken off again, so the caller finds the path as it was.
    for (const int source : widget.sources()) {
        path.push_back(source);
        if (extend(path, shortest_tried))
            return true;
        path.pop_back();
    }
    return false;
}

std::string HDACodec::name() const {
    const uint16_t vendor = vendor_id_ >> 16;
    const auto known = std::ranges::find(CODEC_VENDORS, vendor, &Vendor::id);
    return fmt::format("{} {:04x}:{:04x}", known == std::end(CODEC_VENDORS) ? "codec" : known->name, vendor,
                       vendor_id_ & 0xFFFF);
}

std::string HDACodec::path_summary() const {
    std::vector<std::string> texts;
    for (const Path& path : paths_) {
        std::vector<std::string> ids;
        for (const int id : path)
            ids.push_back(fmt::format("{:#04x}", id));
        texts.push_back("pin " + Text::join(ids, " > "));
    }
    return Text::join(texts, ", ");
}

bool HDACodec::plays_48000() const {
    // The last widget of a path is its converter, and that decides the rates.
    return std::ranges::all_of(paths_, [&](const Path& path) { return widgets_.at(path.back()).plays_48000(); });
}

void HDACodec::connect(int stream_tag, uint16_t format) {
    // The group is powered before the widgets inside it.
    if (function_group_)
        power_up(*function_group_);
    for (const Path& path : paths_) {
        connect_path(path, stream_tag, format);
        choose_volume_amplifier(path);
    }
}

void HDACodec::connect_path(const Path& path, int stream_tag, uint16_t format) {
    for (const int id : path)
        widgets_.at(id).power_up();
    // Paths run against the sound, so each widget listens to the one after it: in 0x14 > 0x0c >
    // 0x02, 0x14 selects 0x0c and 0x0c selects 0x02.
    for (size_t step = 1; step < path.size(); ++step)
        widgets_.at(path[step - 1]).listen_to(path[step]);
    for (const int id : path)
        widgets_.at(id).set_output_gain(widgets_.at(id).output_amplifier().zero_db_gain);
    widgets_.at(path.front()).switch_on_pin();
    // The converter starts last, when the way to the pin is already open.
    widgets_.at(path.back()).start_converter(stream_tag, format);
}

// The amplifier nearest the converter that has steps below 0 dB.
void HDACodec::choose_volume_amplifier(const Path& path) {
    for (auto id = path.rbegin(); id != path.rend(); ++id) {
        if (const auto amplifier = widgets_.at(*id).output_amplifier(); amplifier.zero_db_gain > 0) {
            volume_gains_[*id] = amplifier.zero_db_gain;
            mutes_every_path_ &= amplifier.can_mute;
            return;
        }
    }
    // Nothing on this path can be turned down, so volume 0 would not silence it. Once false, the
    // flag stays false whatever later paths offer.
    mutes_every_path_ = false;
}

void HDACodec::apply_volume(int percent) const {
    // Amplifier steps are even in decibels, so the gain is scaled in a straight line: with 0 dB at
    // 87, 50 percent gives 43. At 1 percent it is step 0, which is still a gain, so volume 0
    // passes none instead.
    for (const auto& [id, zero_db_gain] : volume_gains_)
        widgets_.at(id).set_output_gain(percent > 0 ? std::optional(zero_db_gain * percent / 100) : std::nullopt);
}
