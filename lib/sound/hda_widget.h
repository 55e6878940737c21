#pragma once

#include "lib/sound/hda_node.h"

// A widget of a codec's audio function: a converter, mixer, selector or pin, with its amplifiers.
class HDAWidget {
public:
    struct Amplifier {
        // The step that plays at 0 dB. Where that is 0, the amplifier cannot make the sound quieter.
        int zero_db_gain = 0;
        bool can_mute = false;
    };

    HDAWidget(HDANode node, HDANode group);

    int id() const { return node_.id(); }
    bool is_analog_converter() const;
    // Whether sound comes to it from other widgets.
    bool passes_sound() const;
    bool is_analog_output_pin() const;
    // Whether the firmware says that a line out, a speaker or headphones hang on the pin.
    bool has_output_device() const;
    // The codec is asked once.
    const std::vector<int>& sources();
    // False only for a converter that offers 44.1 kHz instead.
    bool plays_48000() const;
    Amplifier output_amplifier() const;

    void power_up() const;
    void listen_to(int source);
    // Without a gain it mutes.
    void set_output_gain(std::optional<int> gain) const;
    void switch_on_pin() const;
    void start_converter(int stream_tag, uint16_t format) const;

private:
    enum class Type { CONVERTER_OUT = 0, MIXER = 2, SELECTOR = 3, PIN = 4 };

    Type type() const { return static_cast<Type>(capabilities_ >> 20 & 0xF); }
    Amplifier amplifier(HDANode::Parameter which) const;

    // The group describes whatever the widget does not.
    HDANode node_, group_;
    uint32_t capabilities_;
    std::optional<std::vector<int>> sources_;
};
