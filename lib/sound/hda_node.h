#pragma once

#include <memory>

#include "lib/sound/hda_link.h"

// One node of an HD Audio codec (its root, a function group or a widget) and the verbs that it takes.
class HDANode {
public:
    enum class Parameter : uint8_t {
        VENDOR_ID = 0x00,
        NODE_COUNT = 0x04,
        FUNCTION_TYPE = 0x05,
        WIDGET_CAPABILITIES = 0x09,
        PCM_RATES = 0x0A,
        PIN_CAPABILITIES = 0x0C,
        INPUT_AMPLIFIER = 0x0D,
        CONNECTION_LIST_LENGTH = 0x0E,
        OUTPUT_AMPLIFIER = 0x12,
    };

    // As they lie in a command. The first two leave room for 16 bits of payload, the others for 8.
    enum class Verb : uint32_t {
        SET_CONVERTER_FORMAT = 0x2'0000,
        SET_AMPLIFIER = 0x3'0000,
        SET_CONNECTION_SELECT = 0x701'00,
        SET_POWER_STATE = 0x705'00,
        SET_CONVERTER_STREAM = 0x706'00,
        SET_PIN_CONTROL = 0x707'00,
        SET_EAPD = 0x70C'00,
        GET_PARAMETER = 0xF00'00,
        GET_CONNECTION_LIST = 0xF02'00,
        GET_POWER_STATE = 0xF05'00,
        GET_CONFIGURATION = 0xF1C'00,
    };

    static constexpr int MOST_CONNECTIONS = 32;

    // The codec's root.
    HDANode(std::shared_ptr<HDALink> link, int codec) : link_(std::move(link)), codec_(codec) {}

    int id() const { return id_; }

    uint32_t send(Verb verb, uint16_t payload = 0) const;
    uint32_t parameter(Parameter which) const { return send(Verb::GET_PARAMETER, static_cast<uint8_t>(which)); }

    // The root's function groups, or a group's widgets.
    std::vector<HDANode> children() const;
    // The ids of the widgets that can feed this one.
    std::vector<int> connections() const;

private:
    std::shared_ptr<HDALink> link_;
    int codec_;
    int id_ = 0;
};
