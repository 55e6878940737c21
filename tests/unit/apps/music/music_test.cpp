/*
 * Checks a music player from its spectrum and layout up to a window with a real playing task on a
 * test desktop. The window tests send keys and pointer input, skip ticks and then compare the
 * player's position, its song, the tasks alive and the state of the sound card. A hundred ticks
 * play one second of sound, so positions can be given as exact fractions of the sample rate. The
 * card is shared between windows, so several tests also check who owns it and that nothing stays
 * queued.
 */
#include <numbers>
#include <set>

#include <gmock/gmock.h>

#include "apps/music/music.h"
#include "lib/desktop/layout_check.h"
#include "lib/sched/scheduler.h"
#include "lib/ui/ui.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/pictures/pictures.h"

namespace {

using Control = MusicLayout::Control;

constexpr int RATE = SoundCard::SILENT_RATE, SONGS = 8;

std::vector<int16_t> tone(double hertz, int amplitude) {
    std::vector<int16_t> samples;
    // Fills exactly one measurement of the spectrum. The amplitude must fit 16 bits, so 32767 is
    // the loudest tone that can be asked for.
    for (int i = 0; i < Spectrum::SAMPLES; ++i)
        samples.push_back(round_to_int(amplitude * std::sin(2 * std::numbers::pi * hertz * i / RATE)));
    return samples;
}

TEST(Spectrum, ABarJumpsToItsToneAndFallsSlowly) {
    Spectrum spectrum(RATE);
    spectrum.measure(tone(3520, 1000));
    EXPECT_EQ(spectrum.levels().back(), 399);
    EXPECT_EQ(*std::max_element(spectrum.levels().begin(), spectrum.levels().end() - 1), 52);
    // The level grows with the square root of the amplitude: 6.25 times the amplitude gives 2.5
    // times the level, 399 to 998. Levels stop at 1000, which the full-scale tone below reaches.
    spectrum.measure(tone(3520, 6250));
    EXPECT_EQ(spectrum.levels().back(), 998);
    spectrum.measure(tone(110, 32767));
    EXPECT_EQ(spectrum.levels().front(), 1000);
    // The high tone is gone from this measurement, yet its bar drops just to about three quarters,
    // 998 to 748.
    EXPECT_EQ(spectrum.levels().back(), 748);
    int falls = 0;
    // Counts the falls until the bars rest, starting from one at the full 1000. The window test
    // that compares the screen after a pause waits for the same 16.
    for (; spectrum.moving(); ++falls)
        spectrum.decay();
    EXPECT_EQ(falls, 16);
}

TEST(MusicLayout, DropsWhatFindsNoRoom) {
    const MusicLayout usual({790, 452}, SONGS, 0);
    EXPECT_EQ(usual.visualizer(), Rect::at(16, 208, 492, 112));
    EXPECT_EQ(usual.volume(), Rect::at(398, 401, 100, 6));
    EXPECT_EQ(usual.order(), Rect::at(16, 390, 104, 28));
    // Rows 0 to 5 show; the end row is the one after the last.
    EXPECT_EQ(usual.end_row(), 6);

    // Playlist, cover, info, spectrum, volume, order.
    const std::pair<Size, std::string_view> cases[] = {
        {{738, 388}, "PCISVO"}, {{737, 387}, "PCI"},   {{697, 330}, "PCI"}, {{627, 452}, "PI"},
        {{600, 229}, "PI"},     {{599, 452}, "CISVO"}, {{362, 452}, "CIS"}, {{471, 452}, "CIS"},
        {{472, 452}, "CISVO"},  {{300, 156}, "I"},     {{300, 155}, ""},    {{200, 120}, ""}};
    for (const auto& [size, expected] : cases) {
        const MusicLayout layout(size, SONGS, 0);
        const std::array parts{layout.playlist(),   layout.cover(),  layout.info(),
                               layout.visualizer(), layout.volume(), layout.order()};
        std::string shown;
        // The flag serves as the number of copies to append, 1 or 0, so a part that is missing
        // leaves its letter out.
        for (size_t i = 0; i < parts.size(); ++i)
            shown.append(parts[i].has_value(), "PCISVO"[i]);
        EXPECT_EQ(shown, expected) << size;
    }
}

TEST(MusicLayout, ControlsEndWhereTheyShould) {
    const MusicLayout layout({790, 452}, SONGS, 0);
    const std::pair<Control, Rect> cases[] = {{Control::PROGRESS, Rect::between(16, 346, 508, 370)},
                                              {Control::VOLUME, Rect::between(392, 391, 504, 418)},
                                              {Control::PREVIOUS, Rect::between(175, 381, 222, 428)},
                                              {Control::PLAY, Rect::between(235, 381, 290, 428)},
                                              {Control::NEXT, Rect::between(303, 381, 350, 428)}};
    for (const auto& [control, area] : cases)
        for (const int x : {area.left() - 1, area.left(), area.right() - 1, area.right()})
            for (const int y : {area.top() - 1, area.top(), area.bottom() - 1, area.bottom()})
                EXPECT_EQ(layout.control_at({x, y}) == control, area.contains(x, y)) << Point{x, y};
}

class MusicTest : public testing::Test {
protected:
    // A fixed volume gives the tests a known start; the window already exists here, as members are
    // initialised before the constructor's body runs.
    MusicTest() { player().set_volume(80); }

    MusicPlayer& player() { return music->player(); }
    Point center(Control button) { return music->layout().button_center(button); }

    std::vector<Pid> sound_tasks() {
        std::vector<Pid> pids;
        // Tasks that have ended may still be listed, so the name alone is not enough.
        for (const auto& task : desktop.sched().tasks())
            if (task->name() == "music" && task->alive())
                pids.push_back(task->pid());
        return pids;
    }

    // Plays the end of the song, and answers the one that follows.
    int following_song() {
        // The caller must have started playback. Reaching the end does not change the song at
        // once: the position stays at the full length for the first 30 ticks, and within the next
        // 30 the following song is in place at its start.
        player().seek_to(player().length());
        desktop.frame();
        desktop.skip(30);
        EXPECT_EQ(player().elapsed_samples(), player().length()) << "the tail is still being heard";
        desktop.skip(30);
        EXPECT_EQ(player().elapsed_samples(), 0);
        return player().song_index();
    }

    TestDesktop desktop;
    std::shared_ptr<Music> music = desktop.open<Music>();
};

// Nothing meets anything else at the sizes that leave parts out, and a window made too low for more than a row of the
// playlist still shows the song that plays in it.
TEST_F(MusicTest, EverySizeShowsItsPartsApartAndTheSongThatPlays) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{260, 180}, Size{320, 240}, Size{480, 320},
                            Size{640, 400}, Size{240, 560}, Size{800, 140}}) {
        desktop.resize(size);
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    }
    // Song 5 is chosen while several rows fit; shrinking the window to one row then has to scroll
    // to it.
    player().choose_song(5);
    desktop.resize({800, 452});
    desktop.resize({800, 140});
    EXPECT_EQ(music->layout().first_row(), 5);
}

// A window of half the screen, or a tall narrow one, has room above the button of keys: its list stands there, and
// the play button under it stays in sight.
TEST_F(MusicTest, ItsListOfKeysLeavesThePlayButtonInSight) {
    for (const Size size : {Size{640, 638}, Size{240, 560}}) {
        desktop.resize(size);
        // Samples the button 20 pixels below its centre, near its lower edge, and compares the
        // colour before and after the list opens.
        const Point play = center(Control::PLAY).moved(0, 20);
        const Color before = desktop.pixel(play);
        const std::vector<App::LayoutBox> boxes = music->layout_boxes();
        const auto keys = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        ASSERT_NE(keys, boxes.end()) << size;
        // Works out from the layout where the list will stand, less its border. Over half of that
        // area in the panel's colour is enough, since the list's text covers some of it.
        const Rect tip = LayoutCheck::tip(*keys, Rect::of(size), boxes).rect.inset(1);
        desktop.press("f1");
        EXPECT_GT(count_pixels(desktop.canvas(), tip, Theme::PANEL), tip.area() / 2) << size << ": the list shows";
        EXPECT_EQ(desktop.pixel(play), before) << size;
        // Closes the list again, so the next size is not measured with it open.
        desktop.press("f1");
    }
}

TEST_F(MusicTest, PausesWhereTheListenerIs) {
    // A copy of the first picture, kept for the comparison at the end of the test.
    const Canvas at_rest = desktop.canvas();
    EXPECT_GT(count_pixels(at_rest, Rect::at(232, 156, 100, 16), Theme::YELLOW), 0) << "it says that there is no card";
    desktop.press("space");
    desktop.skip(50);
    EXPECT_TRUE(player().spectrum().moving());
    desktop.press("enter");
    desktop.skip(100);
    // Fifty ticks were heard before the pause, so half a second has passed; the hundred ticks
    // after it add nothing, and the task is gone until playback resumes.
    EXPECT_EQ(player().elapsed_samples(), RATE / 2);
    EXPECT_TRUE(sound_tasks().empty());
    desktop.press("space");
    desktop.skip(50);
    EXPECT_EQ(player().elapsed_samples(), RATE);

    desktop.press("space");
    // A position before the start becomes the start. The bars still have to fall, and the loop
    // gives them 16 redraws, after which the screen must match the first picture pixel for pixel.
    player().seek_to(-1);
    for (int falls = 0; falls < 16; ++falls)
        desktop.skip(MusicPlayer::REDRAW_TICKS);
    EXPECT_EQ(first_difference(desktop.canvas(), at_rest), "");
}

TEST_F(MusicTest, PreviousRestartsASongThatHasBegun) {
    // One sample past three seconds the key goes back to the start of the same song; at exactly
    // three seconds it goes to the song before, and from the first song that is the last, number
    // 7.
    player().seek_to(3 * RATE + 1);
    desktop.press("left");
    EXPECT_EQ(player().song_index(), 0);
    player().seek_to(3 * RATE);
    desktop.press("left");
    EXPECT_EQ(player().song_index(), 7);
    // Six rows fit, so showing song 7 at the bottom puts song 2 at the top.
    EXPECT_EQ(music->layout().first_row(), 2);
    desktop.press("right");
    EXPECT_EQ(player().song_index(), 0);
    EXPECT_EQ(music->layout().first_row(), 0);
    EXPECT_FALSE(player().playing());
}

// With Shift the arrows go along the song, as the progress bar does, and stop at its ends.
TEST_F(MusicTest, ShiftAndTheArrowsGoAlongTheSong) {
    const int64_t step = MusicPlayer::STEP_SECONDS * RATE;
    // From half a step, one step right gives one and a half; two steps left would end half a step
    // before the start and stop at 0.
    player().seek_to(step / 2);
    desktop.press("shift+right");
    EXPECT_EQ(player().elapsed_samples(), step / 2 + step);
    desktop.press("shift+left");
    desktop.press("shift+left");
    EXPECT_EQ(player().elapsed_samples(), 0);
    player().seek_to(player().length() - 1);
    desktop.press("shift+right");
    EXPECT_EQ(player().elapsed_samples(), player().length());
    EXPECT_EQ(player().song_index(), 0);
}

TEST_F(MusicTest, TheOrderChoosesWhatFollows) {
    player().choose_song(7);
    desktop.press("space");
    // Playing in order wraps from song 7 to song 0. After R the same song follows itself, and the
    // click on the order chip then turns on shuffling.
    EXPECT_EQ(following_song(), 0);
    desktop.press("r");
    EXPECT_EQ(following_song(), 0);
    desktop.click(music->layout().order()->center());
    // The chip has to be clicked before this, as a window so small has none; the order keeps
    // working without it.
    desktop.resize({200, 120});
    std::set<int> steps;
    for (int pick = 0; pick < 40; ++pick) {
        const int last = player().song_index();
        // The distance from one song to the next, modulo 8. A 0 would be a song that repeats
        // itself, which shuffling must not do, while the 40 picks have to bring up each of the
        // other seven distances.
        steps.insert(floor_mod(following_song() - last, SONGS));
    }
    EXPECT_THAT(steps, testing::ElementsAre(1, 2, 3, 4, 5, 6, 7));
    // The changes of song must not leave extra tasks behind.
    EXPECT_EQ(sound_tasks().size(), 1);
}

TEST_F(MusicTest, ThePointerWorksTheControls) {
    // A press on one button released over another sets off neither.
    desktop.drag(center(Control::NEXT), center(Control::PLAY));
    EXPECT_EQ(player().song_index(), 0);
    EXPECT_FALSE(player().playing());

    desktop.mouse_down({100, 360});
    EXPECT_EQ(player().elapsed_samples(), 0) << "the seek waits for the release";
    // The bar starts at x = 16 and is 492 wide, so 246 along is its middle. Once the drag has
    // begun, the pointer may leave the bar's height and still seek.
    desktop.move({16 + 246, 100});
    desktop.mouse_up({16 + 246, 100});
    EXPECT_EQ(player().elapsed_samples(), player().length() / 2);
    desktop.click(music->layout().row(0).center());
    EXPECT_TRUE(player().playing());
    EXPECT_EQ(player().elapsed_samples(), player().length() / 2) << "the current song resumes";

    // Scrolls as far as the list goes: with eight songs and six rows the top row is then song 2,
    // which the next click picks.
    desktop.wheel({600, 200}, 5);
    desktop.click({600, 70});
    EXPECT_EQ(player().song_index(), 2);

    // The click sets 37 of 100; two wheel notches up and one press of Down together add 5.
    // Dragging far past the right end stops at 100.
    desktop.click({398 + 37, 404});
    desktop.wheel({100, 100}, -2);
    desktop.press("down");
    EXPECT_EQ(player().volume(), 42);
    desktop.drag({400, 404}, {700, 404});
    EXPECT_EQ(player().volume(), 100);
}

TEST_F(MusicTest, ASecondPlayerPausesTheFirst) {
    desktop.press("space");
    desktop.skip(50);
    const auto second = desktop.open<Music>();
    desktop.press("space");
    desktop.skip(20);
    EXPECT_FALSE(player().playing());
    // The first player stops where it was after 50 ticks when the second takes the card, and one
    // sound task remains.
    EXPECT_EQ(player().elapsed_samples(), RATE / 2);
    EXPECT_EQ(sound_tasks().size(), 1);

    desktop.wm().close(music->window());
    desktop.skip(20);
    // The second player has had 20 ticks before the close and 20 after it, so 2/5 of a second
    // shows that it played on without a break.
    EXPECT_EQ(second->player().elapsed_samples(), RATE * 2 / 5) << "closing the first leaves the card alone";
}

TEST_F(MusicTest, ClosingWhilePlayingFreesEverything) {
    desktop.press("space");
    // Gives up the fixture's own pointer, so that the window can be freed once the desktop closes
    // it. The player must not be reached through the fixture after this line.
    const std::weak_ptr<Music> weak = std::exchange(music, nullptr);
    desktop.close();
    desktop.frame();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(sound_tasks().empty());
    EXPECT_EQ(SoundCard::shared().owner(), nullptr);
    EXPECT_EQ(SoundCard::shared().queued_buffers(), 0);
}

TEST_F(MusicTest, KillingTheTaskPauses) {
    player().play();
    // The task is killed before it has run at all, so it cannot report its own end; the player has
    // to notice by the next redraw.
    desktop.sched().kill(sound_tasks().at(0));
    desktop.skip(MusicPlayer::REDRAW_TICKS);
    EXPECT_FALSE(player().playing()) << "before its first step";

    desktop.press("space");
    // A minimised window must notice the loss of its task too, keep the position that was heard
    // and leave no buffers on the card.
    desktop.wm().minimize(music->window());
    desktop.skip(50);
    desktop.sched().kill(sound_tasks().at(0));
    desktop.frame();
    EXPECT_FALSE(player().playing());
    EXPECT_EQ(player().elapsed_samples(), RATE / 2);
    EXPECT_EQ(SoundCard::shared().queued_buffers(), 0);
}

TEST_F(MusicTest, AFailureStopsTheMusicAndIsShown) {
    // Fails when the engine starts. The card is declared before its player and so outlives it.
    struct BrokenCard : SoundCard {
        void start_card() override { throw RangeError("no engine"); }
    } card;
    const auto unlucky = std::make_shared<MusicPlayer>(card, [](MusicPlayer::Change) {});
    unlucky->play();
    // The failure comes out while the task runs in this frame; it has to end as a notice and a log
    // entry, and the card must be given back.
    desktop.frame();
    EXPECT_FALSE(unlucky->playing());
    EXPECT_EQ(card.owner(), nullptr);
    EXPECT_EQ(desktop.last_notice(), "Music stopped: no engine");
    EXPECT_TRUE(desktop.machine().logged("music: RangeError: no engine"));
}

} // namespace

// A window without the order chip and the volume bar says what R and the volume keys have set: in the song's
// information where it has room for that, else in the line below the buttons, as the smallest window does.
TEST_F(MusicTest, AWindowWithoutTheOrderAndTheVolumeSaysWhereTheyStand) {
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{260, 180}, Size{320, 240}, Size{640, 400}}) {
        desktop.resize(size);
        desktop.press("r");
        desktop.press("up");
        // Built from the player's present state, since the order and the volume change further
        // with each size in the loop. Other information may stand before it in the same line.
        const std::string said = fmt::format("{}  •  ♪ {}%", player().order_label(), player().volume());
        const auto boxes = static_cast<const App&>(*music).layout_boxes();
        EXPECT_TRUE(std::ranges::any_of(boxes, [&](const App::LayoutBox& box) { return box.text.ends_with(said); }))
            << size << ": " << said;
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty()) << size;
    }
}

// A window too low for the song's information shows the title of the song that comes for a moment in the line below
// the buttons, and then again what the keys have set; a key that sets them shows it at once.
TEST_F(MusicTest, TheSmallestWindowShowsTheSongThatComesForAMoment) {
    desktop.resize({Window::MIN_W, Window::MIN_H});
    const auto footer = [&] {
        const auto boxes = static_cast<const App&>(*music).layout_boxes();
        const auto found = std::ranges::find(boxes, "footer", &App::LayoutBox::name);
        // A missing box gives an empty string, so the comparison fails cleanly. The text is copied
        // out because the boxes are gone when the lambda returns.
        return found == boxes.end() ? std::string() : found->text;
    };
    const auto settings = [&] { return fmt::format("{}  •  ♪ {}%", player().order_label(), player().volume()); };
    desktop.press("right");
    // The title is shortened to the footer's width in the same small font, as a long one would not
    // fit.
    EXPECT_EQ(footer(), UI::ellipsis(player().song().title, music->layout().footer()->width(), Gfx::SMALL));
    EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
    desktop.skip(3 * TICKS_PER_SECOND);
    EXPECT_EQ(footer(), settings());
    // The second song's title would still be on show, but the volume key replaces it without
    // waiting out the three seconds.
    desktop.press("right");
    desktop.press("down");
    EXPECT_EQ(footer(), settings());
}

// Where the window leaves out the order chip and the volume bar, as in either half of the screen, their keys are
// listed by the Keys button, which a press does not take for a seek.
TEST_F(MusicTest, RepeatAndTheVolumeAreWithinReachOrTheirKeysListedAtEverySize) {
    const std::vector<std::string> LEFT_OUT = {"repeat or shuffle", "louder", "quieter"};
    for (const Size size : {Size{Window::MIN_W, Window::MIN_H}, Size{260, 180}, Size{320, 240}, Size{640, 400},
                            Size{240, 560}, Size{640, 638}, Size{790, 452}}) {
        SCOPED_TRACE(testing::Message() << size);
        desktop.resize(size);
        std::vector<std::string> names;
        for (const App::Function& function : music->functions())
            names.push_back(function.name);
        // The functions are listed at each size, including the one where the controls themselves
        // are in view.
        EXPECT_THAT(names, testing::IsSupersetOf(LEFT_OUT));
        EXPECT_THAT(desktop.layout_faults(), testing::IsEmpty());
        const auto keys = music->layout().keys();
        // Of these sizes just the widest, 790 by 452, has room for the order and the volume, and
        // so needs no Keys button.
        EXPECT_EQ(keys.has_value(), size.width < 790);
        if (!keys)
            continue;
        desktop.click(keys->center());
        EXPECT_EQ(player().elapsed_samples(), 0);
    }
}
