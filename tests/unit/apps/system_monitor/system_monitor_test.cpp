#include <gmock/gmock.h>

#include "apps/system_monitor/monitor_cards.h"
#include "apps/system_monitor/monitor_graph.h"
#include "apps/system_monitor/system_monitor.h"
#include "lib/desktop/keys_button.h"
#include "lib/desktop/layout_check.h"
#include "lib/input/mouse.h"
#include "lib/platform/pci.h"
#include "lib/platform/serial.h"
#include "lib/ui/ui.h"
#include "tests/support/desktop/test_desktop.h"

namespace {

using testing::ElementsAre;
using testing::Field;

TEST(LoadHistory, TurnsSpansIntoPercentagesAndKeepsTheNewest) {
    LoadHistory load;
    load.record({.micros = 500'000, .halted_micros = 350'000, .frames = 30}, {.total_bytes = 200, .used_bytes = 50});
    EXPECT_EQ(load.fps(), 60);
    load.record({.micros = 500'000, .halted_micros = 600'000, .frames = 30}, {});
    load.record({}, {});
    EXPECT_THAT(load.busy(), ElementsAre(30, 0, 100));
    EXPECT_THAT(load.memory(), ElementsAre(25, 0, 0));

    for (int sample = 3; sample <= LoadHistory::HISTORY; ++sample)
        load.record({}, {});
    EXPECT_EQ(load.busy().size(), LoadHistory::HISTORY);
    EXPECT_EQ(load.busy().front(), 0);
}

TEST(MonitorCards, UptimeGoesOnPastADay) {
    EXPECT_EQ(MonitorCards::uptime_text(0), "0:00:00");
    EXPECT_EQ(MonitorCards::uptime_text(8'999'900), "24:59:59");
}

TEST(MonitorLayout, GivesUpGraphHeightAndThenTheGraphs) {
    const MonitorLayout first({760, 548}), narrow({600, 600}), low({640, 356}), too_low({640, 355});
    EXPECT_EQ(first.card(3), Rect::at(571, 16, 173, 84));
    EXPECT_EQ(first.busy_graph(), Rect::at(386, 112, 358, 150));
    EXPECT_EQ(first.end_button(), Rect::at(262, 488, 96, 32));
    EXPECT_EQ(first.tab(MonitorTab::KERNEL_LOG), Rect::at(504, 282, 104, 26));
    EXPECT_EQ(first.task_rows(99).count(), 6);
    EXPECT_EQ(first.log_rows(), 12);
    EXPECT_EQ(narrow.card(3), Rect::at(306, 112, 278, 84));
    EXPECT_EQ(narrow.task_panel(), Rect::at(16, 370, 278, 214));
    EXPECT_EQ(low.side_panel(), Rect::at(326, 220, 298, 120));
    EXPECT_FALSE(too_low.graphs_visible());
    EXPECT_EQ(too_low.task_panel(), Rect::at(16, 112, 298, 227));
}

// Side by side in a narrow window the graphs would have no room for a title, so where the window is tall enough they
// stand one above the other over the task list, each as wide as the window; a lower one gives them up for the list.
TEST(MonitorLayout, StacksGraphsThatAreTooNarrowForATitle) {
    const MonitorLayout tall({240, 560}), low({240, 300});
    EXPECT_EQ(tall.memory_graph(), Rect::at(16, 208, 208, 76));
    EXPECT_EQ(tall.busy_graph(), Rect::at(16, 296, 208, 76));
    EXPECT_EQ(tall.task_panel(), Rect::at(16, 384, 208, 160));
    EXPECT_GE(MonitorLayout::graph_lines(tall.busy_graph()).title.width(),
              Canvas::text_w(MonitorLayout::MEMORY_TITLE, Gfx::BOLD));
    EXPECT_FALSE(low.graphs_visible());
    EXPECT_TRUE(low.lists_visible());
}

TEST(MonitorGraph, GrowsFromTheRightWithTheGridOverItsShade) {
    constexpr Color SHADE = 0xFF2D405F;
    Canvas canvas(358, 150, Theme::PANEL);
    MonitorGraph::draw(canvas, canvas.bounds(), LoadHistory::Series(LoadHistory::HISTORY / 2, 60), Theme::BLUE);
    EXPECT_EQ(canvas.get(300, 136 - 57), Theme::BLUE);
    EXPECT_EQ(canvas.get(300, 100), SHADE);
    EXPECT_EQ(canvas.get(300, 112), Theme::BORDER);
    EXPECT_EQ(canvas.get(300, 136), Theme::FAINT);
    EXPECT_EQ(canvas.get(170, 100), Theme::PANEL);
}

// The colours of an area of a canvas, row by row.
std::vector<Color> colors_in(const Canvas& canvas, Rect area) {
    std::vector<Color> colors;
    for (int y = area.top(); y < area.bottom(); ++y)
        for (int x = area.left(); x < area.right(); ++x)
            colors.push_back(canvas.get(x, y));
    return colors;
}

// The texts that a narrow panel or card has no room for are cut with an ellipsis where their clip would end, and look
// as that shorter text does in a wide one.
TEST(MonitorPanels, CutTheirTitlesWithAnEllipsis) {
    constexpr std::string_view TITLE = "CPU busy: time not halted", LABEL = "Garbage collector";
    Canvas narrow(140, 150), wide(600, 150);
    const Rect title = MonitorLayout::graph_lines(narrow.bounds()).title;
    EXPECT_EQ(title.right(), 140 - 24 - Canvas::text_w("100%", Gfx::BOLD));
    const std::string shortened = UI::ellipsis(TITLE, title.width(), Gfx::BOLD);
    ASSERT_TRUE(shortened.ends_with("…"));
    MonitorGraph::draw_panel(narrow, narrow.bounds(), TITLE);
    MonitorGraph::draw_panel(wide, wide.bounds(), shortened);
    const Rect line = Rect::between(0, title.top(), 140, title.bottom());
    EXPECT_EQ(colors_in(narrow, line), colors_in(wide, line));

    const MonitorLayout small({200, 400}), first({760, 548});
    Canvas small_backdrop(200, 400), first_backdrop(760, 548, Theme::PANEL);
    MonitorCards::draw_panels(small_backdrop, small);
    const Rect label = small.card_lines(3).label;
    const std::string label_shown = UI::ellipsis(LABEL, label.width(), Gfx::SMALL);
    ASSERT_TRUE(label_shown.ends_with("…"));
    first_backdrop.text(first.card_lines(3).label.origin(), label_shown, Theme::DIM, Gfx::SMALL);
    const Rect card_line = label.with_width(small.card(3).width() - MonitorLayout::PADDING);
    EXPECT_EQ(colors_in(small_backdrop, card_line),
              colors_in(first_backdrop, card_line.moved_to(first.card_lines(3).label.origin())));
}

struct MonitorWindow : testing::Test {
    Pid spawn(std::string name, Task::Kind kind = Task::Kind::NATIVE, Ticks ticks_per_step = 0) {
        const auto body = [this, ticks_per_step] {
            for (;; Fiber::yield())
                desktop.machine().advance(ticks_per_step);
        };
        return desktop.sched().spawn(std::move(name), body, kind);
    }

    std::vector<std::string> running() {
        std::vector<std::string> names;
        for (const auto& task : desktop.sched().tasks())
            names.push_back(task->name());
        return names;
    }

    void wait_for_sample() {
        const size_t samples = app->load().busy().size();
        ASSERT_TRUE(desktop.advance_until([&] { return app->load().busy().size() > samples; }));
    }

    TestDesktop desktop;
    Pid system_task = spawn("disk", Task::Kind::SYSTEM);
    std::shared_ptr<DrawCounted<SystemMonitor>> app = desktop.open<DrawCounted<SystemMonitor>>();
};

// The task list and its End task button are shown at every size: the graphs give way to them first, then the whole
// cards to compact ones, which stand in one row, or beside the list in a wide low window, and in the smallest windows
// the cards go too; the side panel stands beside the list where both have the width. At every size no two texts or
// controls meet and all four figures of the cards shown show.
TEST_F(MonitorWindow, ShowsItsTaskListAndItsCardsWholeAtEverySize) {
    const struct {
        Size client;
        bool cards, compact, graphs, side_panel;
    } CASES[] = {{{760, 548}, true, false, true, true},
                 {{508, 600}, true, false, true, true},
                 {{507, 600}, true, false, true, false},
                 {{639, 300}, true, true, false, true},
                 {{639, 200}, true, true, false, true},
                 {{640, Window::MIN_H}, true, true, false, false},
                 {{800, 140}, true, true, false, false},
                 {{480, 320}, true, false, false, false},
                 {{320, 240}, true, true, false, false},
                 {{260, 180}, false, true, false, false},
                 {{Window::MIN_W, Window::MIN_H}, false, true, false, false},
                 {{240, 560}, true, false, true, false}};
    for (const auto& [client, cards, compact, graphs, side_panel] : CASES) {
        SCOPED_TRACE(testing::Message() << client);
        desktop.resize(client);
        wait_for_sample();
        const MonitorLayout layout = app->layout();
        EXPECT_EQ(layout.cards_visible(), cards);
        EXPECT_EQ(layout.compact_cards(), compact);
        EXPECT_EQ(layout.graphs_visible(), graphs);
        EXPECT_TRUE(layout.lists_visible());
        EXPECT_EQ(layout.side_panel_visible(), side_panel);
        EXPECT_GE(layout.task_rows(99).count(), 1);
        EXPECT_TRUE(Rect::of(client).contains(layout.end_button()));
        EXPECT_TRUE(Rect::of(client).contains(layout.card(3)));
        EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{});
        for (int card = 0; card < MonitorLayout::CARDS && cards; ++card)
            EXPECT_GT(count_pixels(desktop.window().canvas(), layout.card_lines(card).value, Theme::TEXT), 0)
                << " card " << card;
    }
}

// Where the side panel has no room beside the task list, it takes the list's place in turn by Tab, which the list of
// keys writes: the devices, which scroll by the keys that it writes too, then the log, then the tasks again. No task is
// ended while the list is out of sight. Each panel ends clear of the grip in the window's corner.
TEST_F(MonitorWindow, ShowsTheDevicesAndTheLogInTheTaskListsPlaceWhereTheyHaveNoRoomBeside) {
    // A name too long for a small panel is cut with an ellipsis clear of the scroll bar.
    desktop.machine().add_pci({0x15AD, 0x0405, 0x030000});
    for (uint16_t id = 0; id < 6; ++id)
        desktop.machine().add_pci({0x8086, static_cast<uint16_t>(0x1000 + id), 0x020000});
    spawn("worker");
    const auto keys = [&] {
        const auto boxes = app->layout_boxes();
        const auto button = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        return button == boxes.end() ? std::vector<std::string>{} : button->tip;
    };
    for (const Size client : {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {320, 240}, {800, 140}, {240, 560}}) {
        SCOPED_TRACE(testing::Message() << client);
        desktop.resize(client);
        wait_for_sample();
        ASSERT_FALSE(app->layout().side_panel_beside());
        EXPECT_THAT(keys(), testing::IsSupersetOf({"Tab  show the devices", "Tab  show the kernel log"}));
        const Rect grip = Window::grip_mark_in(client);
        EXPECT_FALSE(app->layout().task_panel().intersects(grip)) << app->layout().task_panel();
        desktop.press("tab");
        EXPECT_FALSE(app->layout().side_panel().intersects(grip)) << app->layout().side_panel();
        EXPECT_FALSE(app->layout().task_list_visible());
        EXPECT_FALSE(app->layout().tab(MonitorTab::DEVICES).empty());
        EXPECT_THAT(keys(), testing::IsSupersetOf(
                                {"Tab  show the tasks", "PgUp  scroll the list back", "PgDn  scroll the list on"}));
        const auto boxes = app->layout_boxes();
        const auto button = std::ranges::find(boxes, KeysButton::NAME, &App::LayoutBox::name);
        ASSERT_NE(button, boxes.end());
        const LayoutCheck::Tip list = LayoutCheck::tip(*button, app->client_rect(), boxes);
        EXPECT_FALSE(list.cut) << "the list of keys shows its lines whole";
        EXPECT_FALSE(list.rect.intersects(grip)) << list.rect;
        EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{});
        const int devices = count_of(PCI::scan());
        for (int page = 0; page < devices; ++page)
            desktop.press("pgdn");
        // The head of the panel holds its tab; rows of devices fill the rest.
        const int shown = (app->layout().side_panel().height() - 40) / MonitorLayout::ROW_H;
        EXPECT_EQ(app->side_panel().first_device(app->layout()), std::max(devices - shown, 0));
        EXPECT_GT(count_pixels(desktop.window().canvas(), app->layout().side_panel(), Theme::TEXT), 0);
        desktop.press("up");
        desktop.press("delete");
        EXPECT_EQ(desktop.last_notice(), "");
        desktop.press("tab");
        EXPECT_FALSE(app->layout().tab(MonitorTab::KERNEL_LOG).empty());
        EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{});
        desktop.press("tab");
        EXPECT_TRUE(app->layout().task_list_visible());
        EXPECT_EQ(desktop.layout_faults(), std::vector<std::string>{});
    }
    EXPECT_THAT(running(), testing::Contains("worker"));
}

TEST_F(MonitorWindow, IsDrawnOnlyAtSamples) {
    EXPECT_EQ(app->tasks().rows().size(), 2);
    EXPECT_TRUE(app->load().busy().empty());
    EXPECT_EQ(desktop.draws_in(4 * (LoadSampler::SAMPLE_TICKS + 1), *app), 4);
    EXPECT_EQ(app->load().busy().size(), 4);
    EXPECT_EQ(app->load().fps(), 100);
}

TEST_F(MonitorWindow, RecordsNothingOfTheTimeThatItWasMinimized) {
    desktop.advance(10);
    desktop.wm().minimize(app->window());
    desktop.advance(300);
    desktop.wm().focus(app->window());
    desktop.advance(2);
    EXPECT_TRUE(app->load().busy().empty());
    wait_for_sample();
    EXPECT_EQ(app->load().fps(), 100);
}

TEST_F(MonitorWindow, SharesOutTheProcessorBetweenSamples) {
    spawn("worker", Task::Kind::NATIVE, 3);
    wait_for_sample();
    EXPECT_EQ(app->tasks().rows().back().share, 0) << "it is new";
    wait_for_sample();
    const auto share = [](int percent) { return Field(&TaskTable::Row::share, percent); };
    EXPECT_THAT(app->tasks().rows(), ElementsAre(share(0), share(0), share(75)));
}

TEST_F(MonitorWindow, EndsAnyTaskButTheSystems) {
    spawn("worker");
    const Pid gone = spawn("gone");
    wait_for_sample();
    desktop.sched().kill(gone);
    desktop.press("up");
    desktop.press("delete");
    EXPECT_EQ(app->tasks().selected()->pid, system_task);
    EXPECT_EQ(desktop.last_notice(), "");

    desktop.click(app->layout().task_rows(4).rect(2).center());
    desktop.click(app->layout().end_button().center());
    EXPECT_EQ(desktop.last_notice(), "Ended worker");
    EXPECT_THAT(running(), ElementsAre("disk", "monitor probe"));
    EXPECT_EQ(app->tasks().rows().size(), 2);
    EXPECT_EQ(app->tasks().selected(), nullptr);
}

// Where the list shows fewer rows than there are tasks, it follows the selection, so that the row that Delete ends is
// always the one shown lit; a selection made in a larger window is brought into view where the window shrinks.
TEST_F(MonitorWindow, KeepsTheSelectedTaskInViewAndEndsOnlyThatOne) {
    for (const char* name : {"one", "two", "three", "four", "five"})
        spawn(name);
    for (const Size client : {Size{Window::MIN_W, Window::MIN_H}, {260, 180}, {800, 140}}) {
        SCOPED_TRACE(testing::Message() << client);
        desktop.resize({760, 548});
        wait_for_sample();
        desktop.click(app->layout().task_rows(99).rect(5).center());
        desktop.resize(client);
        const auto lit = [&] {
            const int row = static_cast<int>(app->tasks().selected() - app->tasks().rows().data());
            const CellGrid rows = app->layout().task_rows(count_of(app->tasks().rows()) - app->first_task_row());
            EXPECT_LT(row - app->first_task_row(), rows.count());
            EXPECT_GE(row, app->first_task_row());
            return count_pixels(desktop.window().canvas(), rows.rect(row - app->first_task_row()),
                                Gfx::over(Theme::PANEL, Theme::SELECTION, 0x66));
        };
        EXPECT_GT(lit(), 0) << "after the window shrank";
        for (const char* key : {"up", "up", "up", "up", "down", "down", "down", "down", "down", "down"}) {
            desktop.press(key);
            EXPECT_GT(lit(), 0) << "after " << key;
        }
        const std::string name = app->tasks().selected()->name;
        desktop.press("delete");
        EXPECT_EQ(desktop.last_notice(), "Ended " + name);
        spawn(name);
    }
}

// A click where the list showed a row, after a task ended and before the list is drawn again to follow, selects a
// task that is still there or none: the keys and the pointer may come between two frames.
TEST_F(MonitorWindow, SelectsOnlyTasksThatAreStillThereWhereOneEndedSinceTheListWasDrawn) {
    for (const char* name : {"one", "two", "three", "four", "five", "six", "seven"})
        spawn(name);
    desktop.resize({800, 140});
    wait_for_sample();
    for (int step = 0; step < 12; ++step)
        desktop.press("down");
    ASSERT_GT(app->first_task_row(), 0);
    const CellGrid rows = app->layout().task_rows(99);
    const Point origin = desktop.wm().focused()->client().origin();
    desktop.wm().key({.key = Key::DELETE});
    for (int row = 0; row < rows.count(); ++row) {
        const Point at = rows.rect(row).center();
        desktop.wm().mouse().move_to(origin.x + at.x, origin.y + at.y, Mouse::LEFT, 0);
        desktop.wm().mouse().move_to(origin.x + at.x, origin.y + at.y, 0, 0);
        if (const TaskTable::Row* selected = app->tasks().selected()) {
            EXPECT_LT(selected - app->tasks().rows().data(), count_of(app->tasks().rows()));
        }
    }
    desktop.frame();
}

TEST_F(MonitorWindow, HasAProbeForExactlyAsLongAsItIsOpen) {
    desktop.sched().kill(app->tasks().rows().back().pid);
    desktop.frame();
    EXPECT_THAT(running(), ElementsAre("disk", "monitor probe"));
    desktop.close();
    EXPECT_THAT(running(), ElementsAre("disk"));

    std::make_shared<SystemMonitor>()->tick(); // Destroyed without closed(), like an app that has failed.
    desktop.frame();
    EXPECT_THAT(running(), ElementsAre("disk"));
}

TEST_F(MonitorWindow, ScrollsTheLogBackAsFarAsItsOldestLine) {
    for (size_t line = 0; line < Serial::KEPT_LINES; ++line)
        Serial::log("line {}", line);
    const auto first_line = [&] { return app->side_panel().first_log_line(app->layout()); };
    desktop.press("tab");
    EXPECT_EQ(first_line(), 188);
    desktop.press("pgup");
    desktop.wheel({500, 400}, 1);
    EXPECT_EQ(first_line(), 183);
    desktop.wheel({500, 400}, -100);
    desktop.press("pgdn");
    EXPECT_EQ(first_line(), 8);
    desktop.click(app->layout().tab(MonitorTab::KERNEL_LOG).center());
    EXPECT_EQ(first_line(), 188);
}

} // namespace
