#pragma once

#include <string>
#include <string_view>

// A blob whose first chunk is the text as it stands, right or wrong. It lies behind any other chunks.
std::string blob_of(std::string_view magic, std::string_view root_text, std::string_view other_chunks = "");
