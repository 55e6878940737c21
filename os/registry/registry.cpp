/*
 * Ties the app classes to the library code, which gets them as table rows and callbacks. Start-up
 * passes the first two results to Apps::set_table together, and hands the hooks to
 * ShareLink::install later, once the window manager and the stores are in place. The hooks capture
 * nothing and look up App::wm() when they run, so they keep no pointer to any of these.
 */
#include "os/registry/registry.h"

#include "apps/about/about.h"
#include "apps/calculator/calculator.h"
#include "apps/clock/clock_app.h"
#include "apps/code/code.h"
#include "apps/files/files.h"
#include "apps/games/checkers/checkers.h"
#include "apps/games/chess/chess.h"
#include "apps/games/color_cube/color_cube.h"
#include "apps/games/gem_miner/gem_miner.h"
#include "apps/games/rock_paper_scissors/rock_paper_scissors.h"
#include "apps/games/roda_rav/roda_rav.h"
#include "apps/games/shell/brisolet_games.h"
#include "apps/games/skerrit_mice/skerrit_mice.h"
#include "apps/games/theseus/theseus.h"
#include "apps/games/tic_tac_toe/tic_tac_toe.h"
#include "apps/music/music.h"
#include "apps/notes/notes.h"
#include "apps/paint/paint.h"
#include "apps/race/race.h"
#include "apps/settings/settings.h"
#include "apps/system_monitor/system_monitor.h"
#include "apps/terminal/terminal.h"
#include "apps/vovu/vovu.h"
#include "apps/weather/weather.h"
#include "apps/welcome/welcome.h"
#include "apps/xray/xray.h"
#include "lib/desktop/wm.h"

// A new app needs its header above and a row here, and moving a row moves the app on screen.
// Welcome alone names a Place, the other rows take the default of entry.
std::vector<Apps::Entry> built_in_apps() {
    using namespace Apps;
    // clang-format off
    return {
        // Programming
        entry<Terminal>("Terminal"),
        entry<Code>("Code"),

        // Everyday tools
        entry<Files>("Files"),
        entry<Music>("Music"),
        entry<Calculator>("Calculator"),
        entry<SystemMonitor>("System Monitor"),
        entry<ClockApp>("Clock"),

        // Drawing and writing
        entry<Paint>("Paint"),
        entry<Notes>("Notes"),

        // Games
        entry<GemMiner>("Gem Miner"),
        entry<Chess>("Chess"),
        entry<Checkers>("Checkers"),
        entry<ColorCube>("Color Cube"),
        entry<Theseus>("Theseus"),
        entry<RockPaperScissors>("Rock Paper Scissors"),
        entry<RodaRav>("Roda Rav"),
        entry<BrisoletGames>("Brisolet Games"),
        entry<TicTacToe>("Tic-Tac-Toe"),
        entry<SkerritMice>("Skerrit-Mice"),

        // The network
        entry<Weather>("Weather"),
        entry<Vovu>("Vovu"),

        // A look inside
        entry<Race>("Race"),
        entry<Xray>("X-ray"),

        // The system itself
        entry<Settings>("Settings"),
        entry<About>("About"),
        entry<Welcome>("Welcome", Place::MENU_ONLY),
    };
    // clang-format on
}

// The span copies nothing, so GAME_NAMES must stay an array that lives as long as the program.
std::span<const std::string_view> launcher_games() {
    return BrisoletGames::GAME_NAMES;
}

ShareLink::Hooks share_link_hooks() {
    ShareLink::Hooks hooks;
    // The Code window has its text before the window manager first sees it.
    hooks.open_shared = [](const std::string& name, const std::string& text) {
        const auto code = std::make_shared<Code>();
        code->open_shared(name, text);
        App::wm().open(code);
    };
    // A cast to a reference throws std::bad_cast for an app that is no Xray, so callers must pass
    // an X-ray window.
    hooks.focus_xray = [](App& xray, const std::string& class_name) {
        return dynamic_cast<Xray&>(xray).focus_class_map(class_name);
    };
    return hooks;
}
