#pragma once

#include <string_view>

// The two blobs in which the image describes itself. They are empty in an image that was built without them.
namespace HW {

std::string_view hw_xray();
std::string_view hw_graph_map();

} // namespace HW
