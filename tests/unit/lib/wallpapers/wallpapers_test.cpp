/*
 * Checks how the desktop's wallpapers are painted, first the designs alone and then the service
 * that paints them in the background. A design is prepared for a size and painted row by row; a
 * job does this in slices, stretches the result where needed and reports its progress. The service
 * turns a choice into a scheduler task, which hands over the finished picture through a callback.
 * Choosing therefore installs nothing until the scheduler has run, except for a default picture
 * that is still kept.
 */
#include <gmock/gmock.h>

#include "lib/wallpapers/aurora_sky.h"
#include "lib/wallpapers/wallpaper.h"
#include "lib/wallpapers/wallpapers.h"
#include "tests/support/machine/fake_machine.h"
#include "tests/support/pictures/pictures.h"

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr Size SCREEN{1280, 720};

// The sum depends on the order of the pixels as well as on their colours, and wraps at 32 bits.
// Changing a design on purpose means new sums below.
uint32_t checksum(const Canvas& canvas) {
    uint32_t sum = 0;
    for (const Color pixel : canvas.px())
        sum = sum * 31 + pixel;
    return sum;
}

// Without stretching and details.
Canvas rows_of(std::string_view name, Size size) {
    Canvas canvas(size);
    const auto design = Wallpapers::design(name);
    // The design gets to know the size here, so this has to come before its first row.
    design->prepare(size);
    for (int row = 0; row < size.height; ++row)
        design->paint_row(canvas, row);
    return canvas;
}

// Each row takes a tick.
class SlowDesign : public WallpaperDesign {
public:
    std::string_view name() const override { return "Slow"; }
    void prepare(Size) override {}
    void paint_row(Canvas&, int) const override { FakeMachine::current().advance(); }
};

struct WallpapersTest : testing::Test {
    // Three rounds are enough for the small pictures here to be painted and installed, and for the
    // task to end.
    void run_rounds() {
        for (int round = 0; round < 3; ++round)
            scheduler.run_round();
    }

    // The service comes last because its callbacks use the members above, which have to exist
    // before it and outlive it.
    FakeMachine machine;
    Scheduler scheduler;
    std::vector<Wallpapers::Picture> installed;
    std::vector<std::string> told;
    // What installing a picture needs of its own.
    bool room_to_install = true;
    Wallpapers wallpapers{scheduler,
                          {64, 36},
                          [this](Wallpapers::Picture picture) {
                              if (!room_to_install)
                                  throw std::bad_alloc();
                              installed.push_back(picture);
                          },
                          [this](std::string_view text) { told.emplace_back(text); }};
};

// The sums come from evaluating each design's formulas pixel by pixel, without any of the shortcuts.
TEST(WallpaperDesigns, KeepTheirPixels) {
    EXPECT_EQ(checksum(Wallpaper::sky({320, 180})), 0x6100D498);
    EXPECT_EQ(checksum(rows_of("Sunset Peaks", {640, 360})), 0xE0F1B95B);
    EXPECT_EQ(checksum(rows_of("Deep Sea", {320, 180})), 0xAFF6E905);
    EXPECT_EQ(checksum(rows_of("Honeycomb", {640, 360})), 0xB0D421F4);
    EXPECT_EQ(checksum(rows_of("Twilight", {1, 720})), 0x7A3F16BB);
}

TEST(WallpaperDesigns, PlaceTheirDetails) {
    const auto details_of = [](std::string_view name) {
        // On black, an expected colour follows from the detail's own colour and opacity alone.
        Canvas canvas(SCREEN, Gfx::BLACK);
        Wallpapers::design(name)->paint_details(canvas);
        return canvas;
    };
    EXPECT_EQ(details_of("Sunset Peaks").get(277, 146), Gfx::over(Gfx::BLACK, 0xFFF4E6, 30));
    const Color bubble = Gfx::over(Gfx::BLACK, Gfx::WHITE, 0x1C);
    const Canvas sea = details_of("Deep Sea");
    EXPECT_EQ(sea.get(479, 638), bubble);
    // The highlight lies over the bubble, so the blend starts from the bubble's colour and not
    // from black.
    EXPECT_EQ(sea.get(472, 636), Gfx::over(bubble, Gfx::WHITE, 0x38));

    const Canvas aurora = Wallpaper::paint(SCREEN);
    EXPECT_GT(Gfx::red_of(aurora.get(613, 58)), 165) << "the first star";
    EXPECT_NEAR(Gfx::red_of(aurora.get(972, 400)), 0xA5, 4) << "the middle of the gem";
}

TEST(WallpaperDesigns, PaintAtAnySize) {
    // Nothing at all, a single pixel, and shapes far from a screen's: divisions by a width or
    // height and details at fixed places must cope with them.
    for (const Size size : {Size{0, 0}, Size{1, 1}, Size{3, 40}, Size{40, 3}, Size{5, 19}}) {
        EXPECT_EQ(Wallpaper::paint(size).size(), size);
        for (const std::string_view name : Wallpapers::NAMES)
            EXPECT_EQ(WallpaperJob(Wallpapers::design(name), size).finish().size(), size);
    }
}

TEST(WallpaperJob, StretchesInBandsToTheSamePictureAndTellsItsProgress) {
    const Size size{80, 60};
    WallpaperJob job(Wallpapers::design("Honeycomb"), size);
    std::vector<int> progress;
    for (; !job.done(); progress.push_back(job.percent()))
        job.paint_next();
    // The design is painted at half size, 40 by 30. Its 30 rows make up the first 60 percent, 2
    // each, so the 29th step tells 58 and the 30th 60; the bands of the stretching follow.
    EXPECT_THAT(std::vector(progress.begin() + 28, progress.end()), ElementsAre(58, 60, 74, 88, 95, 100));

    // The reference is stretched in one go, so a seam between two bands would show as a
    // difference.
    Canvas at_once(size);
    at_once.scale(rows_of("Honeycomb", {40, 30}), at_once.bounds());
    EXPECT_EQ(first_difference(std::move(job).finish(), at_once), "");
}

TEST(WallpaperJob, AStepEndsWithItsSlice) {
    FakeMachine machine;
    // Two rows take two ticks, which are 20 ms, and 2 of 95 rows are 2 percent. The step has to
    // stop there although most of the picture is left.
    WallpaperJob job(std::make_unique<SlowDesign>(), {1, 95});
    job.step();
    EXPECT_EQ(job.percent(), 2);
    EXPECT_EQ(job.age_ms(), 20);
}

TEST_F(WallpapersTest, OneTaskPaintsTheLastChoiceOnly) {
    // The last name is in the wrong case and must be ignored, which leaves Twilight as the last
    // valid choice.
    for (const char* name : {"Deep Sea", "Twilight", "honeycomb"})
        wallpapers.choose(name);
    EXPECT_EQ(wallpapers.current(), "Twilight");
    EXPECT_EQ(wallpapers.percent(), 0);
    EXPECT_EQ(scheduler.tasks().size(), 1u);

    run_rounds();
    ASSERT_EQ(installed.size(), 1u);
    EXPECT_EQ(first_difference(*installed[0], rows_of("Twilight", {64, 36})), "");
    EXPECT_TRUE(machine.logged("Velmar: wallpaper Twilight painted in 0 ms"));
    // No value means that nothing is being painted, unlike the 0 above for a painting that has not
    // begun.
    EXPECT_EQ(wallpapers.percent(), std::nullopt);
    EXPECT_THAT(scheduler.tasks(), IsEmpty());
}

TEST_F(WallpapersTest, TheKeptDefaultReturnsAtOnceAndEndsThePainting) {
    EXPECT_EQ(wallpapers.thumbnail("Aurora", {8, 4}).get(7, 3), 0xFF10131F);
    // No design paints this plain white, so a white thumbnail proves that it was taken from the
    // kept picture.
    const auto aurora = std::make_shared<const Canvas>(64, 36, Gfx::WHITE);
    wallpapers.keep_default(aurora);
    EXPECT_EQ(wallpapers.thumbnail("Aurora", {8, 4}).get(7, 3), Gfx::WHITE);

    wallpapers.choose("Deep Sea");
    // The kept picture is installed while Deep Sea still waits to be painted, and Deep Sea must
    // not replace it afterwards.
    wallpapers.choose("Aurora");
    run_rounds();
    EXPECT_THAT(installed, ElementsAre(aurora));
}

// Another picture on the desktop lets the boot wallpaper go, but for what its thumbnail needs; chosen again, it is
// painted as at boot, and kept again.
TEST_F(WallpapersTest, TheDefaultIsKeptOnlyWhileItIsShown) {
    const auto aurora = std::make_shared<const Canvas>(Wallpaper::paint({64, 36}));
    wallpapers.keep_default(aurora);
    wallpapers.choose("Twilight");
    run_rounds();
    // The test's own pointer is the only one left, so the service has let the large picture go.
    EXPECT_EQ(aurora.use_count(), 1);
    // The colour is the one that a thumbnail painted afresh has here, so this thumbnail still
    // stems from the boot picture.
    EXPECT_NE(wallpapers.thumbnail("Aurora", {8, 4}).get(7, 3), 0xFF10131F);

    wallpapers.choose("Aurora");
    EXPECT_EQ(wallpapers.percent(), 0);
    run_rounds();
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(first_difference(*installed[1], *aurora), "");
    // No rounds follow: the picture painted a moment ago is kept as the default and comes back at
    // once, as the same object.
    wallpapers.choose("Aurora");
    EXPECT_THAT(installed, ElementsAre(testing::_, installed[1], installed[1]));
}

TEST_F(WallpapersTest, ChoosingAgainReplacesAKilledPainter) {
    wallpapers.choose("Deep Sea");
    // The service is not told of the kill. It has to notice that its task is gone, or the next
    // choice would wait for a painter that no longer runs.
    scheduler.kill(scheduler.tasks().front()->pid());
    wallpapers.choose("Honeycomb");
    run_rounds();
    EXPECT_EQ(installed.size(), 1u);
}

// Without the memory for a painting, before it or as it is installed, the picture on the desktop stays and the user is
// told; the painter lives on for the next choice.
TEST_F(WallpapersTest, WithoutTheMemoryThePictureStaysAndTheUserIsTold) {
    wallpapers.choose("Twilight");
    run_rounds();
    const HW::MemoryStats plenty = machine.memory;
    // With all memory in use the choice is turned down at once, before a task has anything to
    // paint.
    machine.memory.used_bytes = machine.memory.total_bytes;
    wallpapers.choose("Deep Sea");
    EXPECT_EQ(wallpapers.current(), "Twilight");
    EXPECT_EQ(wallpapers.percent(), std::nullopt);

    machine.memory = plenty;
    // This time the painting succeeds and only the installing throws, so the new name is current
    // until the rounds have run and then goes back.
    room_to_install = false;
    wallpapers.choose("Honeycomb");
    EXPECT_EQ(wallpapers.current(), "Honeycomb");
    run_rounds();
    EXPECT_EQ(wallpapers.current(), "Twilight");
    EXPECT_THAT(told, ElementsAre("Not enough memory to paint Deep Sea: the wallpaper stays Twilight",
                                  "Not enough memory to paint Honeycomb: the wallpaper stays Twilight"));
    // The exception has to be caught within the painter; the scheduler must not see the task fail.
    EXPECT_FALSE(machine.logged("task wallpaper"));

    room_to_install = true;
    wallpapers.choose("Deep Sea");
    run_rounds();
    EXPECT_EQ(installed.size(), 2u);
    EXPECT_EQ(wallpapers.current(), "Deep Sea");
}

TEST_F(WallpapersTest, AThumbnailIsPaintedAtItsOwnSize) {
    // Equal to the bare rows at this size: not a larger picture scaled down.
    EXPECT_EQ(first_difference(wallpapers.thumbnail("Honeycomb", {104, 58}), rows_of("Honeycomb", {104, 58})), "");
}

} // namespace
