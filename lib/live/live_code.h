#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class LiveApp;

// Turns Ruby source into an app with a window: either it derives a class from App, or it is a sketch, with a
// `draw(canvas, time)` outside any class. Recognition reads lines, not the language.
namespace LiveCode {

// In the order of their lines.
std::vector<std::string> app_classes(std::string_view source);
bool is_sketch(std::string_view source);
bool is_live(std::string_view source);

// Defines what every live app is built on. The system does it at boot, before any program runs; build() does it too
// when it has not been done.
void load_prelude();

// Runs the source and makes an object of its last app class, or of the sketch. It raises when the source does not
// parse or raises itself; when only making the object fails, it answers an app that has failed.
std::shared_ptr<LiveApp> build(std::string_view source, const std::string& file_name);

// A message of the last build without the text that build() puts before the file's first line.
std::string tidy(std::string message);

} // namespace LiveCode
