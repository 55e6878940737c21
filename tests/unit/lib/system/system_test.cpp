#include <gtest/gtest.h>

#include "lib/base/scope_exit.h"
#include "lib/ruby/held_memory.h"
#include "lib/ruby/interpreting.h"
#include "lib/ruby/scheduling.h"
#include "lib/ruby/tessarine.h"
#include "lib/system/preferences.h"
#include "tests/support/desktop/probe_app.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/machine/real_alarms.h"

namespace {

using Names = std::vector<std::string>;

constexpr std::string_view GROUPED[] = {"Chess", "Broken"};

struct UnbuildableApp : App {
    UnbuildableApp() { throw RangeError("too big"); }
};

// One that the user ends programs from.
struct WayOutApp : ProbeApp {
    bool ends_programs() const override { return true; }
};

class System : public testing::Test, public TestDesktop {
protected:
    System()
        : TestDesktop(
              {.screen{800, 200},
               .apps{Apps::entry<ProbeApp>("Notes"), Apps::entry<ProbeApp>("Chess"),
                     Apps::entry<ProbeApp>("Welcome", Apps::Place::MENU_ONLY), Apps::entry<UnbuildableApp>("Broken"),
                     Apps::entry<WayOutApp>("Terminal", Apps::Place::MENU_ONLY)},
               .grouped_in_launcher = GROUPED}) {}

    std::string saved_after_loading(std::string text) {
        files().write("settings", std::move(text));
        Preferences::load();
        return Preferences::save();
    }
};

TEST_F(System, EachListOfNamesLeavesOutItsOwn) {
    Velmar::set_installed_apps({"Scribble"}, {});
    EXPECT_EQ(Velmar::all_app_names(), (Names{"Notes", "Chess", "Welcome", "Broken", "Terminal", "Scribble"}));
    EXPECT_EQ(Velmar::app_names(), (Names{"Notes", "Welcome", "Terminal", "Scribble"}));
    EXPECT_EQ(Velmar::desktop_names(), (Names{"Notes", "Scribble"}));
}

TEST_F(System, LaunchingOpensANewWindowOrSaysWhyNot) {
    const auto app = std::dynamic_pointer_cast<ProbeApp>(Velmar::open_file("Chess", "game"));
    EXPECT_EQ(app->take_calls(), (ProbeApp::Calls{"opened", "open_file game"}));
    EXPECT_NE(Velmar::launch("Chess"), app);
    EXPECT_EQ(Velmar::open_file("chess", "game"), nullptr);
    EXPECT_EQ(Velmar::launch("Broken"), nullptr);
    EXPECT_EQ(notices(), (Names{"No app called chess", "Broken failed: RangeError: too big"}));
    EXPECT_EQ(wm().windows().size(), 2u);
}

// Opening one more window when memory is short would fail whichever app next grows its canvas: launched by a program's
// code, or opened by other code, such as a live app's. The desktop opens one of the system's own apps with less to
// spare where the programs hold the memory, since they never take the last 12 MB: so the user can open a Terminal
// however much they hold. Where the desktop's own windows hold it, each one leaves room for the work of those open.
TEST_F(System, LaunchingNeedsRoomToSpare) {
    HW::MemoryStats& memory = machine().memory;
    memory.used_bytes = memory.total_bytes - 20 * MIB;
    {
        const Tessarine::Interpreting programs_code(true);
        EXPECT_EQ(Velmar::launch("Notes"), nullptr);
    }
    const auto other = std::make_shared<ProbeApp>();
    EXPECT_EQ(wm().open(other), nullptr);
    EXPECT_FALSE(other->window_is_open());
    EXPECT_EQ(notices(), (Names{"Not enough memory to open Notes", "Not enough memory to open " + other->title()}));

    // Another of the desktop's own apps wants the room for the work of the apps open, whatever the programs hold; one
    // that the user ends programs from counts what they hold as room, and once a program past its floor has taken all
    // it may, where memory is short, it opens with what the desktop keeps for itself, which the others leave it, though
    // the desktop's own windows took what would have left the usual room.
    Tessarine::start();
    const ProgramMark::Share shares[2];
    const Tessarine::HeldMemory::Numbered small(&shares[0]), hog(&shares[1]);
    const auto hold = [](const Tessarine::HeldMemory::Numbered& program, const char* source) {
        const Tessarine::HeldMemory::Entered entered(program.number());
        Tessarine::eval(source);
    };
    const ScopeExit let_go([] { Tessarine::eval("$small = $hog = nil"); });
    const auto opens = [&](const char* name, int64_t free) {
        memory.used_bytes = memory.total_bytes - free + static_cast<int64_t>(Tessarine::Scheduling::reserve_bytes());
        const std::shared_ptr<App> app = Velmar::launch(name);
        if (app)
            wm().close(app->window());
        return app != nullptr;
    };
    EXPECT_FALSE(opens("Notes", 14 * MIB));
    EXPECT_TRUE(opens("Notes", 17 * MIB));
    EXPECT_FALSE(opens("Terminal", 14 * MIB));
    hold(small, "$small = 'h' * 1_000_000");
    EXPECT_FALSE(opens("Terminal", 14 * MIB)) << "a program within its floor";
    EXPECT_TRUE(opens("Terminal", 31 * MIB / 2));
    EXPECT_FALSE(opens("Notes", 31 * MIB / 2));
    hold(hog, "$hog = Array.new(5) { 'h' * 1_000_000 }");
    ASSERT_GT(WM::ROOM_FOR_WORK - Tessarine::HeldMemory::held_by_programs(), 9 * MIB);
    EXPECT_TRUE(opens("Terminal", 9 * MIB)) << "a program past its floor";
    EXPECT_FALSE(opens("Terminal", 6 * MIB));
    EXPECT_FALSE(opens("Notes", 9 * MIB));
    EXPECT_TRUE(opens("Notes", 17 * MIB));
}

TEST_F(System, AnInstalledAppThatNoLongerBuildsKeepsAnIcon) {
    Velmar::set_installed_apps({"Scribble"}, [](const std::string&) { return std::make_shared<ProbeApp>(); });
    EXPECT_EQ(Velmar::sample("Scribble"), Velmar::sample("Scribble"));
    frame();
    const Canvas with_sample = screen();

    Velmar::set_installed_apps({"Scribble"}, [](const std::string&) { return nullptr; });
    EXPECT_EQ(Velmar::sample("Scribble"), nullptr);
    frame();
    EXPECT_EQ(first_difference(screen(), with_sample), "");
    double_click({170, 50});
    Velmar::set_installed_apps({"Scribble"}, [](const std::string&) { return std::make_shared<UnbuildableApp>(); });
    EXPECT_EQ(notices(), (Names{"No app called Scribble", "Scribble failed: RangeError: too big"}));
}

TEST_F(System, RestartLetsEveryAppSaveBeforeTheReset) {
    open<ProbeApp>()->on_call = [](const std::string& call) {
        if (call == "closed")
            throw TypeError("cannot save");
    };
    const auto notes = open<ProbeApp>();
    machine().unclaimed_writes.clear();
    notes->on_call = [&](const std::string& call) {
        if (call == "closed")
            files().write("writes so far", std::to_string(machine().unclaimed_writes.size()));
    };
    for (const Key key : {Key::SUPER, Key::END, Key::ENTER})
        wm().key({key});
    EXPECT_EQ(files().read("writes so far"), "0");
    EXPECT_EQ(machine().unclaimed_writes,
              (std::vector<FakeMachine::PortWrite>{{0x64, 0xFE}, {0xCF9, 0x02}, {0xCF9, 0x06}}));
}

// Once the apps have been told that they close, the desktop must not run them again before the reset.
TEST_F(System, AProgramThatRestartsKeepsTheProcessorToTheReset) {
    const RealAlarms alarms;
    open<ProbeApp>()->on_call = [](const std::string& call) {
        if (call == "closed")
            Tessarine::eval("sleep 0.05");
    };
    machine().unclaimed_writes.clear();
    EXPECT_EQ(frames_inside_program(Velmar::reboot), 0);
    EXPECT_EQ(machine().unclaimed_writes.size(), 3u);
}

TEST_F(System, PreferencesAreReadForgivinglyAndWrittenWhole) {
    const std::string defaults = "wallpaper=Aurora\naccent=Ruby\nclock=24\nseconds=no\nutc_offset=0\nwelcome=yes\n";
    Preferences::load();
    EXPECT_EQ(Preferences::save(), defaults);
    EXPECT_EQ(saved_after_loading("wallpaper=Mars\naccent=teal\nclock = 12\nseconds\n=yes\nutc_offset=abc\nwelcome=No"),
              defaults);

    const auto app = open<ProbeApp>();
    EXPECT_EQ(
        saved_after_loading(
            "accent=Blue\r\naccent=Teal\r\n  clock=12 \nseconds=yes\nutc_offset=-900x\nwelcome=no\nwallpaper=Twilight"),
        "wallpaper=Twilight\naccent=Teal\nclock=12\nseconds=yes\nutc_offset=-720\nwelcome=no\n");
    EXPECT_EQ(Theme::accent(), 0xFF14B8A6);
    const auto before = wm().wallpaper();
    EXPECT_TRUE(advance_until([&] { return wm().wallpaper() != before; }));
    EXPECT_EQ(app->draws, 2);
}

} // namespace
