#pragma once

#include "tools/xray/writer/image_description.h"

// The blob that XrayData reads: the header, every class's listing and body, and the index.
std::string write_class_blob(const ImageDescription& image);
