// A host program carries no description of itself.

#include "boot/xray_primitives.h"

std::string_view HW::hw_xray() {
    return {};
}

std::string_view HW::hw_graph_map() {
    return {};
}
