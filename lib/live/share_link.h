#pragma once

#include <functional>
#include <string>
#include <string_view>

class App;

// Carries a program from one running system to another as a web address, by way of the page that emulates the PC.
// A program that arrives is only shown: it is neither run nor saved.
namespace ShareLink {

// What a link asks of the apps above.
struct Hooks {
    // Shows the text in a new code window.
    std::function<void(const std::string& name, const std::string& text)> open_shared = [](auto&, auto&) {};
    // Has the X-ray app show a class on its map, and answers whether there is such a class.
    std::function<bool(App& xray, const std::string& class_name)> focus_xray = [](auto&, auto&) { return false; };
};

// Also forgets any page that has told its address.
void install(Hooks hooks);

// Acts on the page's address. Only the first one may open an app.
void arrive(const std::string& address);
// Puts a link to the text on the clipboard if it can, and answers what to tell the user.
std::string copy(const std::string& name, std::string_view text);

} // namespace ShareLink
