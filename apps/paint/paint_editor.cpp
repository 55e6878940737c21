#include "apps/paint/paint_editor.h"

#include <algorithm>
#include <new>

#include <fmt/core.h>

#include "lib/base/utf8.h"
#include "lib/desktop/window.h"
#include "lib/desktop/wm.h"
#include "lib/sched/memory_watch.h"
#include "lib/system/velmar.h"
#include "lib/ui/ui.h"

void PaintEditor::replace_with(const Canvas& picture) {
    clear();
    image_.draw(picture, {});
}

void PaintEditor::clear() {
    remember_for_undo();
    image_.clear(PaintFile::PAPER);
}

void PaintEditor::undo() {
    if (!can_undo())
        return;
    image_ = std::move(undo_.back());
    undo_.pop_back();
}

// A step of its own is had only while the desktop keeps its room beside it. Past the steps kept, or where there is no
// room, the oldest step is written over, turned into the newest in place, which takes no memory; with no step to
// write over, the change is one that cannot be undone, which the user is told.
void PaintEditor::remember_for_undo() {
    if (!keep_undo_step())
        Velmar::wm().notify("Not enough memory to undo this change");
}

bool PaintEditor::keep_undo_step() {
    const int64_t bytes = int64_t{image_.w()} * image_.h() * int64_t{sizeof(Color)};
    if (count_of(undo_) < UNDO_STEPS && MemoryWatch::has_room(WM::ROOM_FOR_WORK + bytes)) {
        try {
            undo_.push_back(image_);
            return true;
        } catch (const std::bad_alloc&) {
        }
    }
    if (undo_.empty())
        return false;
    std::ranges::rotate(undo_, undo_.begin() + 1);
    undo_.back().draw(image_, {});
    return true;
}

// A change that needs memory as it goes is made only over an undo step, from which the picture is taken back where
// the memory runs out; a step that was written over is lost with it.
void PaintEditor::change_or_refuse(std::string_view act, const std::function<void()>& change) {
    if (!keep_undo_step())
        return Velmar::wm().notify(fmt::format("Not enough memory to {}", act));
    try {
        change();
    } catch (const std::bad_alloc&) {
        image_.draw(undo_.back(), {});
        undo_.pop_back();
        Velmar::wm().notify(fmt::format("Not enough memory to {}", act));
    }
}

void PaintEditor::press(Point point) {
    start_ = point;
    if (pen_.tool == PaintTool::TEXT) {
        typed_.emplace();
        return;
    }
    if (pen_.tool == PaintTool::FILL)
        return change_or_refuse("fill", [&] { PaintBrush::flood_fill(image_, point, pen_.color); });
    remember_for_undo();
    last_ = point;
    if (pen_.is_freehand())
        pen_.brush().stamp(image_, point);
}

void PaintEditor::drag(Point point) {
    if (!is_dragging())
        return;
    if (pen_.is_freehand())
        pen_.brush().stroke(image_, *last_, point);
    last_ = point;
}

void PaintEditor::release() {
    if (is_dragging())
        draw_shape(image_, {});
    last_.reset();
}

void PaintEditor::type(const KeyEvent& event) {
    if (event.key == Key::ENTER)
        commit_text();
    else if (event.key == Key::BACKSPACE)
        typed_->resize(Utf8::previous(*typed_, typed_->size()));
    else if (event.is_printable() && Utf8::length(*typed_) < TEXT_LIMIT)
        *typed_ += event.text();
}

void PaintEditor::commit_text() {
    if (typed_ && !typed_->empty()) {
        remember_for_undo();
        image_.text(start_, *typed_, pen_.color, pen_.font());
    }
    drop_text();
}

void PaintEditor::draw_unfinished(Canvas& canvas, Point origin) const {
    if (is_dragging())
        draw_shape(canvas, origin);
    if (is_typing()) {
        const Point place = origin + start_;
        const int end = canvas.text(place, *typed_, pen_.color, pen_.font());
        canvas.fill(end + 1, place.y, 2, Canvas::font_h(pen_.font()), UI::FOCUS);
    }
}

void PaintEditor::draw_shape(Canvas& canvas, Point origin) const {
    const Point from = origin + start_, to = origin + *last_;
    switch (pen_.tool) {
    case PaintTool::LINE: return pen_.brush().stroke(canvas, from, to);
    case PaintTool::RECTANGLE: return pen_.brush().rectangle(canvas, from, to);
    case PaintTool::ELLIPSE: return pen_.brush().ellipse(canvas, from, to);
    default: break;
    }
}
