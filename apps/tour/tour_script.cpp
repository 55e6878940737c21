/*
 * Plays the five steps in order on the tour's own task: a caption goes up, the first four steps
 * open an app and send it keys or leave it to run, and then the step waits. After a stop the
 * functions still run to their end and even build their apps, but show() drops those unopened and
 * a wait returns after one yield. So no step checks for a stop, and constructing an app must not
 * depend on its being shown.
 */
#include "apps/tour/tour_script.h"

#include <fmt/core.h>

#include "apps/code/code.h"
#include "apps/music/music.h"
#include "apps/terminal/terminal.h"
#include "apps/tour/embedded.h"
#include "apps/tour/tour.h"
#include "apps/tour/tour_demo.h"
#include "lib/sound/sound_card.h"

namespace {

// The step numbers are written out in the calls of heading(), so a further step needs this raised
// too. Step 2 is headed "2 of 5".
constexpr int STEPS = 5;
constexpr std::string_view TASKS_LINE = "Velmar.sched.tasks.map { |task| task.name }\n";
constexpr std::string_view NOTIFY_LINE = "notify \"Hello from a line typed at the prompt\"\n";

std::string heading(int step, std::string_view text) {
    return fmt::format("{} of {}   •   {}", step, STEPS, text);
}

void demo(const Tour& tour) {
    tour.say(heading(1, "Every pixel is Velmar’s"),
             "Velmar is an operating system written in C++. All of it is compiled to machine code. This plasma is a "
             "plain loop over the pixels of a window.");
    const auto plasma = tour.show(std::make_shared<TourDemo>(), {430, 120}, {480, 270});
    tour.wait(9);
    // The one window that the script closes itself; those of the later steps stay open for the
    // visitor.
    tour.close(plasma);
}

void music(const Tour& tour) {
    const std::string_view device =
        SoundCard::shared().present() ? "the sound card" : "a sound card (this machine has none, so it stays silent)";
    tour.say(
        heading(2, "Every sample is Velmar’s"),
        fmt::format("Its own synthesizer plays the tune and its own driver hands it to {}. It runs as a task of the "
                    "scheduler, so it keeps playing during the rest of the tour.",
                    device));
    const auto player = tour.show(std::make_shared<Music>(), {474, 40}, {790, 452});
    tour.press(player, Key::SPACE);
    tour.wait(7);
}

// The file is loaded before show() gets the editor, so the window opens with it already in place.
std::shared_ptr<Code> empty_editor() {
    auto editor = std::make_shared<Code>();
    editor->load_unstored("tour.rb", "");
    return editor;
}

void code(const Tour& tour) {
    tour.say(heading(3, "Ruby you write runs at once"),
             "Code is an editor, compiled like everything else. What you type in it is run by Tessarine, an "
             "interpreter in the same image that shares the kernel’s objects. F5 runs the file.");
    const auto editor = tour.show(empty_editor(), {340, 8}, {680, 520});
    // Each character costs Tour::TYPE_TICKS, so a longer program lengthens the whole tour.
    tour.type(editor, Embedded::TOUR_PROGRAM_RB);
    tour.wait(1);
    tour.press(editor, Key::F5);
    tour.wait(6);
}

void prompt(const Tour& tour) {
    tour.say(heading(4, "A prompt on the running kernel"),
             "irb in the Terminal works on the live system. The first line asks the compiled scheduler for its tasks, "
             "this tour among them; the second has the window manager show a note.");
    const auto terminal = tour.show(std::make_shared<Terminal>(), {664, 250}, {600, 280});
    tour.type(terminal, "irb\n");
    // Gives irb a second before its first line, as type() does not wait for what the app makes of
    // the keys.
    tour.wait(1);
    tour.type(terminal, TASKS_LINE);
    tour.wait(3);
    tour.type(terminal, NOTIFY_LINE);
    tour.wait(5);
}

void farewell(const Tour& tour) {
    tour.say(heading(5, "It is yours now"),
             "Click Music and press Space to pause the tune. Try Paint, Gem Miner, Weather or help in the Terminal. "
             "Welcome, in the start menu, starts this tour again.");
    tour.wait(9);
}

} // namespace

void TourScript::play(const Tour& tour) {
    // Has to come before the first step; later it would minimize the tour's own windows as well.
    tour.clear_desktop();
    demo(tour);
    music(tour);
    code(tour);
    prompt(tour);
    farewell(tour);
}
