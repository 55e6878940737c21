#pragma once

#include "tools/xray/writer/image_description.h"

// The blob that GraphMapData reads. One folder of the source tree is one subject, and so one community.
std::string write_map_blob(const ImageDescription& image);
