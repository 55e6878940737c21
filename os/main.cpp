// Start-up: brings up every part of the system in its order, plugs them into each other and runs the scheduler.

#include "apps/race/race_board.h"
#include "apps/terminal/irb_prompt.h"
#include "apps/tour/tour.h"
#include "apps/welcome/welcome.h"
#include "lib/base/numbers.h"
#include "lib/desktop/host_link.h"
#include "lib/desktop/wm.h"
#include "lib/gfx/screen.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/installed_apps.h"
#include "lib/live/live_code.h"
#include "lib/live/share_link.h"
#include "lib/net/network.h"
#include "lib/platform/pics.h"
#include "lib/platform/port.h"
#include "lib/platform/serial.h"
#include "lib/platform/system_timer.h"
#include "lib/ruby/tessarine.h"
#include "lib/storage/file_store.h"
#include "lib/system/preferences.h"
#include "lib/system/velmar.h"
#include "lib/usb/usb.h"
#include "lib/wallpapers/wallpaper.h"
#include "lib/wallpapers/wallpapers.h"
#include "os/registry/registry.h"

namespace {

// A screen no wider than this gets smaller fonts.
constexpr int MOBILE_MAX_W = 480;

void open_screen() {
    Screen::open(HW::hw_viewport_width(), HW::hw_viewport_height());
    Gfx::set_mobile(Screen::width() <= MOBILE_MAX_W);
    const HW::MemoryStats memory = HW::hw_stat();
    Serial::log("screen: {}; memory: {} MB in {} pieces", Screen::kind(), memory.total_bytes / MIB, memory.regions);
}

std::unique_ptr<WM> start_window_manager(HostLink& host_link, Usb& usb) {
    const Ticks start = Port::ticks();
    auto wm =
        std::make_unique<WM>(std::make_shared<Canvas>(Wallpaper::paint(Screen::size())), Screen::origin(), &host_link);
    // Not before: the mouse's answers to its set-up would have gone into the queue of its packets.
    Pics::open_mouse_line();
    Serial::log("Velmar: desktop painted in {} ms", (Port::ticks() - start) * MILLIS_PER_TICK);
    wm->hooks().poll_devices = [&usb](Keyboard& keyboard, Mouse& mouse) { usb.poll(keyboard, mouse); };
    return wm;
}

void receive_visitor(WM& wm) {
    wm.hooks().before_open = Welcome::step_aside;
    wm.hooks().take_key = Tour::visitor_key;
    wm.hooks().before_press = Tour::visitor_took_over;
    Welcome::greet();
}

// The window manager guards its calls of apps. Whatever else fails, for want of memory say, costs only this frame.
void guarded(WM& wm, const auto& work) {
    if (const auto failure = attempt(work)) {
        Serial::log("desktop: {}", failure->describe());
        wm.damage_all();
    }
}

[[noreturn]] void desktop_task(WM& wm, HostLink& host_link) {
    guarded(wm, [&] { wm.frame(); });
    Serial::log("Velmar: first frame");
    host_link.set_stage(HostLink::Stage::DESKTOP_UP);
    // Before any program, which could otherwise shape what they build.
    guarded(wm, Tessarine::load_own_library);
    // The user's files run only now, so that the desktop is there whatever they do.
    guarded(wm, InstalledApps::refresh);
    for (;;) {
        if (const auto address = host_link.take_address())
            guarded(wm, [&] { ShareLink::arrive(*address); });
        Fiber::yield();
        guarded(wm, [&] { wm.frame(); });
    }
}

[[noreturn]] void disk_task(FileStore& files, WM& wm) {
    files.write_behind([&wm](const std::string& text) { wm.notify(text); }, Fiber::yield);
}

} // namespace

int main() {
    SystemTimer::start();
    Serial::log("Velmar: kernel up");
    open_screen();
    HostLink host_link(Screen::mailbox(), Screen::size());
    Scheduler sched;
    FileStore files{VelmarFS(Disk::find())};
    Network net(NetworkCard::find());
    Serial::log("net: {}", net.present() ? net.card_text() : "no network card");
    Usb usb;
    usb.start();

    const std::unique_ptr<WM> wm = start_window_manager(host_link, usb);
    Wallpapers wallpapers(
        sched, Screen::size(), [&](Wallpapers::Picture picture) { wm->set_wallpaper(std::move(picture)); },
        [&](std::string_view text) { wm->notify(text); });
    wallpapers.keep_default(wm->wallpaper());

    Apps::set_table(built_in_apps(), launcher_games());
    Velmar::install({.wm = wm.get(), .sched = &sched, .files = &files, .wallpapers = &wallpapers, .net = &net});
    Bindings::install();
    LiveCode::load_prelude();
    IrbPrompt::define_helpers();
    RaceBoard::bind();
    ShareLink::install(share_link_hooks());
    Preferences::load();
    receive_visitor(*wm);

    sched.spawn(
        "desktop", [&] { desktop_task(*wm, host_link); }, Task::Kind::SYSTEM);
    sched.spawn(
        "disk", [&] { disk_task(files, *wm); }, Task::Kind::SYSTEM);
    if (net.present())
        sched.spawn(
            "net", [&] { net.run(Fiber::yield); }, Task::Kind::SYSTEM);
    sched.run();
}
