/*
 * Turns an address told by the page into an opened app or program, and a program into a link on
 * the clipboard. arrive() notes the page in the shared state and then acts on the address; copy()
 * builds its link on that page, so it refuses until an address has arrived. What needs the apps
 * themselves goes through the hooks given to install().
 */
#include "lib/live/share_link.h"

#include "lib/base/text.h"
#include "lib/desktop/host_link.h"
#include "lib/desktop/wm.h"
#include "lib/live/share_address.h"
#include "lib/platform/serial.h"
#include "lib/storage/file_store.h"
#include "lib/system/apps.h"
#include "lib/system/velmar.h"
#include "lib/ui/clipboard.h"

namespace ShareLink {
namespace {

// An empty page means that no address has arrived yet.
struct {
    Hooks hooks;
    std::string page;
    int64_t arrivals = 0;
} state;

// "System Monitor" is also named by "system-monitor".
std::string letters(std::string_view text) {
    std::string kept = Text::downcase(text);
    std::erase_if(kept, [](char byte) { return !Text::is_lower(byte) && !Text::is_digit(byte); });
    return kept;
}

// Both names are compared by their lower-case letters and digits alone. The first app that matches
// is the only one launched, and the class name matters only for X-ray.
void open_app(const std::string& wanted, const std::string& class_name) {
    for (const std::string& name : Apps::names()) {
        if (letters(name) != letters(wanted))
            continue;
        Serial::log("share: the link opens {}", name);
        const auto app = Velmar::launch(name);
        if (app && name == "X-ray" && !class_name.empty() && state.hooks.focus_xray(*app, class_name))
            Serial::log("share: X-ray shows {} on the map", class_name);
        return;
    }
    Velmar::wm().notify("This link asks for an app Velmar does not have");
}

void open_program(const ShareAddress& address) {
    const auto text = address.program();
    if (!text)
        return Velmar::wm().notify("The program in this link could not be read");

    // When the user's file of that name already has the very same text, that file is opened in
    // place of a second copy under another name.
    if (const std::string name = address.file_name(); Velmar::files().get(name) == text) {
        Serial::log("share: {} is the file of that name", name);
        Velmar::open_file("Code", name);
        return Velmar::wm().notify("The link's program is your file " + name);
    }
    const std::string name = Velmar::files().unused_name(address.file_name());
    Serial::log("share: opened {} from the link, {} bytes, not run, not saved", name, text->size());
    state.hooks.open_shared(name, *text);
    Velmar::wm().notify("Opened " + name + " from the link. It has not been run.");
}

} // namespace

void install(Hooks hooks) {
    // The members not named here go back to their defaults, so the next address counts as the
    // first again and may open an app.
    state = {std::move(hooks)};
}

void arrive(const std::string& text) {
    const ShareAddress address(text);
    // Done before the length is checked: a link that is too long still tells the page that copy()
    // needs, and still counts as the first arrival.
    state.page = address.page();
    ++state.arrivals;
    Serial::log("share: the page is {}", state.page);
    if (text.size() > HostLink::ADDRESS_BYTES)
        return Velmar::wm().notify("This link is too long for Velmar");

    // The page tells its address again whenever the fragment changes.
    if (const std::string app = address.parameter("app"); !app.empty() && state.arrivals == 1)
        open_app(app, address.parameter("xray"));
    // Unlike an app, a program is opened at every arrival that carries one.
    if (!address.parameter("code").empty())
        open_program(address);
}

std::string copy(const std::string& name, std::string_view text) {
    if (state.page.empty())
        return "Share links need Velmar in the browser";
    if (text.empty())
        return "Nothing to share: the text is empty";
    const std::string link = ShareAddress::carrying(state.page, name, text).text();
    // The limit is for the whole link. Base64 makes four characters of three bytes, so a program
    // of 3000 bytes already takes about 4000, besides the page and the name.
    if (link.size() > HostLink::COPIED_BYTES)
        return fmt::format("Too long to share: the link is {} bytes over the {} that fit",
                           link.size() - HostLink::COPIED_BYTES, HostLink::COPIED_BYTES);

    Clipboard::set_text(link);
    Serial::log("share: copied a link to {}, {} bytes", name, link.size());
    return fmt::format("Link to {} copied ({} characters): paste it anywhere", name, link.size());
}

} // namespace ShareLink
