/*
 * Runs a fixed session of painting acts again and again, each time with a later memory allocation
 * made to fail, until a session gets through without meeting the failure. A first run with no
 * failure records the picture before and after each act. The failing runs compare against these
 * records: the act that was hit must leave one of its two pictures, and must add a notice if it
 * left the earlier one. The countdown to the failure is a global shared with the allocator, so it
 * is armed just around each act and switched off with -1 before the test's own checks allocate.
 */
#include <functional>
#include <new>

#include <gmock/gmock.h>

#include "apps/paint/paint.h"
#include "tests/support/desktop/test_desktop.h"
#include "tests/support/failing_new/failing_new.h"

namespace {

using FailingNew::allocations_before_failure;

using Kind = MouseEvent::Kind;

constexpr Color RED = PaintPen::PALETTE[4];
// The acts aim with this one layout, so the window must stay at its full size throughout.
const PaintLayout LAYOUT{PaintLayout::FULL_SIZE};

// Counted from the corner of the picture area, which equals the picture's own pixels while the
// view isn't panned.
Point at(int x, int y) {
    return PaintLayout::AREA_ORIGIN.moved(x, y);
}

MouseEvent pointer(Kind kind, Point where, int wheel = 0) {
    return {kind, where.x, where.y, MouseButton::LEFT, wheel};
}

// The acts of a short session, each handed straight to the app's handlers and followed by a draw of its window.
struct Act {
    std::string_view name;
    std::function<void(Paint&)> run;
};

// One drag event is enough, as the brush fills in the way between the points.
void stroke(Paint& paint, Point from, Point to) {
    paint.mouse(pointer(Kind::DOWN, from));
    paint.mouse(pointer(Kind::DRAG, to));
    paint.mouse(pointer(Kind::UP, to));
}

void keys(Paint& paint, std::initializer_list<KeyEvent> events) {
    for (const KeyEvent& event : events)
        paint.key(event);
}

// The acts build on each other: "undo" needs something painted, "open" needs the list that "file
// list" leaves open and the picture that "save" stored. A new act must keep this order working.
const std::vector<Act>& session() {
    // Built once, on the first call, which comes from the run without failures; its own
    // allocations are therefore not among those that fail. The first act does nothing itself and
    // so tests the bare draw.
    static const std::vector<Act> acts{
        {"draw", [](Paint&) {}},
        {"hover", [](Paint& paint) { paint.mouse(pointer(Kind::MOVE, LAYOUT.save.center())); }},
        {"brush", [](Paint& paint) { stroke(paint, at(10, 10), at(200, 40)); }},
        {"ellipse",
         [](Paint& paint) {
             paint.key(KeyEvent::typing('e'));
             stroke(paint, at(40, 60), at(300, 200));
         }},
        {"fill",
         [](Paint& paint) {
             paint.key(KeyEvent::typing('f'));
             // Outside the ellipse, which lies between 40 and 300 across, so the fill spreads over
             // the ground around it.
             paint.mouse(pointer(Kind::DOWN, at(400, 300)));
             paint.mouse(pointer(Kind::UP, at(400, 300)));
         }},
        {"text",
         [](Paint& paint) {
             keys(paint, {KeyEvent::typing('t')});
             paint.mouse(pointer(Kind::DOWN, at(50, 320)));
             keys(paint, {KeyEvent::typing('h'), KeyEvent::typing('i'), {.key = Key::ENTER}});
         }},
        {"wheel", [](Paint& paint) { paint.mouse(pointer(Kind::WHEEL, at(100, 100), 2)); }},
        {"mix a colour",
         [](Paint& paint) {
             paint.mouse(pointer(Kind::DOWN, LAYOUT.color_tile.center()));
             paint.mouse(pointer(Kind::UP, LAYOUT.color_tile.center()));
             // The mixer was opened by the click on the colour tile just above; the drag goes 30
             // pixels to the right inside it.
             const Rect mixer = LAYOUT.picker_rect();
             paint.mouse(pointer(Kind::DOWN, mixer.center()));
             paint.mouse(pointer(Kind::DRAG, mixer.center().moved(30, 0)));
             paint.mouse(pointer(Kind::UP, mixer.center().moved(30, 0)));
         }},
        {"swatch", [](Paint& paint) { paint.mouse(pointer(Kind::DOWN, LAYOUT.swatch(4).center())); }},
        {"undo", [](Paint& paint) { paint.key(KeyEvent::with_ctrl(Key::Z)); }},
        {"clear", [](Paint& paint) { paint.key(KeyEvent::with_ctrl(Key::DELETE)); }},
        {"save", [](Paint& paint) { paint.key(KeyEvent::with_ctrl(Key::S)); }},
        {"file list",
         [](Paint& paint) {
             paint.key(KeyEvent::with_ctrl(Key::O));
             // The size stays the same, but the app has to lay itself out again while the list is
             // open.
             paint.resized(PaintLayout::FULL_SIZE);
             paint.mouse(pointer(Kind::WHEEL, LAYOUT.file_list_room().center(), 1));
         }},
        {"open",
         [](Paint& paint) {
             keys(paint, {{.key = Key::DOWN}, {.key = Key::ENTER}});
         }},
        {"name",
         [](Paint& paint) {
             paint.mouse(pointer(Kind::DOWN, LAYOUT.name_field.center()));
             keys(paint, {KeyEvent::typing('x'), {.key = Key::ENTER}});
         }},
        {"new picture", [](Paint& paint) { paint.opened(); }},
    };
    return acts;
}

// A fresh desktop, window and canvas for each run, all made before the countdown is armed, so that
// only the acts and their draws can meet the failure.
struct Session {
    TestDesktop desktop;
    std::shared_ptr<Paint> paint = desktop.open<Paint>();
    Canvas window{PaintLayout::FULL_SIZE};

    // The draw belongs to the act: an allocation that fails in it counts against the act too.
    void run(const Act& act) {
        act.run(*paint);
        paint->draw(window);
    }
    std::vector<Color> picture() const {
        const auto pixels = paint->state().editor.image().px();
        return {pixels.begin(), pixels.end()};
    }
};

// Each allocation of the session fails in turn. The act that meets it is done or refused whole, a refusal is told,
// and the window takes a stroke and draws afterwards.
TEST(PaintShortOfMemory, EveryActIsDoneOrRefusedWholeAndTheWindowGoesOn) {
    // Entry n is the picture before act n and entry n + 1 the one after it, so there is one entry
    // more than there are acts.
    std::vector<std::vector<Color>> pictures;
    {
        Session clean;
        pictures.push_back(clean.picture());
        for (const Act& act : session()) {
            clean.run(act);
            pictures.push_back(clean.picture());
        }
    }
    int failures = 0;
    // The loop has no bound of its own: it ends with the first session that makes too few
    // allocations to reach the failing one.
    for (int64_t failing = 0;; ++failing) {
        Session session;
        FailingNew::failed = false;
        // What is left of the countdown passes from act to act. With 5 to go and a first act that
        // allocates 3 times, the second act starts with 2.
        int64_t before_failure = failing;
        for (size_t act = 0; act < ::session().size() && !FailingNew::failed; ++act) {
            const size_t notices = session.desktop.notices().size();
            allocations_before_failure = before_failure;
            try {
                session.run(::session()[act]);
            } catch (const std::bad_alloc&) {
                // Switched off before the message is put together, since that allocates as well.
                allocations_before_failure = -1;
                ADD_FAILURE() << "escaped from " << ::session()[act].name << " at allocation " << failing;
                return;
            }
            // Takes what is left and switches the failure off in one step, so that the checks
            // below can allocate.
            before_failure = std::exchange(allocations_before_failure, -1);
            if (!FailingNew::failed)
                continue;
            const auto& picture = session.picture();
            // For an act that leaves the picture alone, such as "hover", both are true. It then
            // counts as done and no notice is asked for.
            const bool done = picture == pictures[act + 1], refused = picture == pictures[act];
            ASSERT_TRUE(done || refused) << ::session()[act].name << " left half done at allocation " << failing;
            if (!done) {
                EXPECT_GT(session.desktop.notices().size(), notices)
                    << ::session()[act].name << " refused untold at allocation " << failing;
            }
        }
        if (!FailingNew::failed)
            break;
        ++failures;
        Paint& paint = *session.paint;
        // Escape leaves whatever the broken act had open, so that the keys and clicks after it
        // reach the picture.
        keys(paint, {{.key = Key::ESC}, KeyEvent::typing('b')});
        paint.mouse(pointer(Kind::DOWN, LAYOUT.swatch(4).center()));
        stroke(paint, at(600, 370), at(610, 370));
        paint.draw(session.window);
        ASSERT_EQ(paint.state().editor.image().get(605, 370), RED) << "after allocation " << failing;
    }
    // Guards against a test that checks nothing: if allocations stopped failing, the loop would
    // end at once and pass.
    EXPECT_GT(failures, count_of(session()));
}

} // namespace
