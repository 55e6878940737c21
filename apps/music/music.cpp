/*
 * Connects the music player to its window. Key and mouse events go to the key list first and
 * become player calls only if it leaves them; the player reports changes through a callback that
 * asks for a redraw. A press, its drags and its release share pointer_, which holds the pressed
 * control and any pending seek. The drawing and the named boxes both build on layout() and
 * backdrop_state, so what is described follows what is shown.
 */
#include "apps/music/music.h"

#include "lib/platform/port.h"

namespace {

constexpr int VOLUME_NOTCH = 5;
constexpr Ticks NEW_SONG_TICKS = 3 * TICKS_PER_SECOND;

} // namespace

// Makes the player on first use. The callback holds this, so the window must stay at its address
// for as long as the player can report changes. A song change also brings its row into view and
// starts the three seconds in which it counts as new.
MusicPlayer& Music::player() {
    if (!player_) {
        player_ = std::make_shared<MusicPlayer>(SoundCard::shared(), [this](MusicPlayer::Change change) {
            if (change == MusicPlayer::Change::SONG) {
                show_current_row();
                new_song_until_ = Port::ticks() + NEW_SONG_TICKS;
            }
            invalidate();
        });
    }
    return *player_;
}

void Music::tick() {
    player().tick();
    // Clearing the deadline makes this redraw happen once, not on every later tick.
    if (new_song_until_ && Port::ticks() >= *new_song_until_) {
        new_song_until_.reset();
        invalidate();
    }
}

void Music::draw(Canvas& canvas) {
    player(); // made before the state, which shows what it plays
    const MusicBackdrop::State state = backdrop_state(layout());
    canvas.draw(backdrop_.picture(state, player().card()), {});
    MusicPainter(canvas, state.layout, player(), pointer_).draw();
    keys_.draw(canvas, layout_boxes());
}

// R and the volume keys work at every size, so a window without their controls says where they stand.
MusicBackdrop::State Music::backdrop_state(const MusicLayout& layout) const {
    // This method is const and cannot make the player, so before the first use it reports song 0,
    // not playing and no settings.
    MusicBackdrop::State state{layout, player_ ? player_->song_index() : 0, player_ && player_->playing(),
                               pointer_.hot_row, Theme::accent()};
    // The settings are spelled out as soon as either control is left out, not only when both are.
    if (player_ && !(layout.order() && layout.volume()))
        state.settings = fmt::format("{}  •  ♪ {}%", player_->order_label(), player_->volume());
    state.new_song = new_song_until_.has_value();
    return state;
}

void Music::key(const KeyEvent& event) {
    if (keys_.key(event, layout_boxes(), [this] { invalidate(); }))
        return;
    switch (event.key) {
    case Key::SPACE:
    case Key::ENTER: return player().toggle_play();
    // With Shift they go along the song, as the progress bar does, for a window that is too small to leave it shown
    // beside the list of keys.
    case Key::RIGHT:
    case Key::LEFT:
        if (!event.shift)
            return event.key == Key::RIGHT ? player().next_song() : player().previous_song();
        player().step(event.key == Key::RIGHT ? 1 : -1);
        return invalidate();
    case Key::UP: return turn_volume(1);
    case Key::DOWN: return turn_volume(-1);
    case Key::R: return next_order();
    default: break;
    }
}

void Music::mouse(const MouseEvent& event) {
    if (keys_.mouse(event, layout_boxes(), [this] { invalidate(); }))
        return;
    switch (event.kind) {
    case MouseEvent::Kind::MOVE: return hover(event.position());
    case MouseEvent::Kind::DOWN: return press(event.position());
    case MouseEvent::Kind::DRAG: return drag(event.x);
    case MouseEvent::Kind::UP: return release(event.position());
    case MouseEvent::Kind::WHEEL: return wheel(event);
    }
}

void Music::hover(Point point) {
    if (keys_.hover(point, layout_boxes()))
        invalidate();
    const auto control = layout().control_at(point);
    const auto row = layout().row_at(point);
    // Moves within the same control and row cause no redraw here.
    if (control == pointer_.hot && row == pointer_.hot_row)
        return;
    pointer_.hot = control;
    pointer_.hot_row = row;
    invalidate();
}

void Music::press(Point point) {
    // Brings the hot control and row up to date first, so a press acts on what lies under it even
    // if no move event came before.
    hover(point);
    pointer_.pressed = pointer_.hot;
    if (const auto row = pointer_.hot_row) {
        // Pressing the row of the current song does not choose it again; it only starts playback
        // if that was stopped.
        if (row != player().song_index())
            player().choose_song(*row);
        if (!player().playing())
            player().play();
    }
    // A press on a bar takes effect at once, without waiting for the pointer to move.
    drag(point.x);
    invalidate();
}

void Music::drag(int x) {
    const auto share_of = [&](Rect track, int whole) {
        // On a track 200 wide that starts at 40, x = 90 gives 50 * 100 / 200 = 25. A pointer past
        // either end counts as that end, and the max avoids dividing by zero on an empty track.
        return std::clamp(x - track.left(), 0, track.width()) * whole / std::max(track.width(), 1);
    };
    // What counts is the pressed control, not the one under the pointer, so a drag may stray off
    // its bar. The volume follows the drag live, while the progress bar only records a position
    // that release turns into a single seek.
    if (const auto track = layout().volume(); track && pointer_.pressed == Control::VOLUME) {
        player().set_volume(share_of(*track, 100));
    } else if (pointer_.pressed == Control::PROGRESS) {
        pointer_.scrub = share_of(layout().progress_track(), MusicPointer::SCRUB_STEPS);
        invalidate();
    }
}

void Music::release(Point point) {
    if (pointer_.scrub)
        player().seek_to(pointer_.scrubbed_sample(player().length()));
    else if (pointer_.pressed && pointer_.pressed == layout().control_at(point))
        click(*pointer_.pressed);
    pointer_.scrub.reset();
    pointer_.pressed.reset();
    invalidate();
}

void Music::click(Control control) {
    switch (control) {
    case Control::PREVIOUS: return player().previous_song();
    case Control::PLAY: return player().toggle_play();
    case Control::NEXT: return player().next_song();
    case Control::ORDER: return next_order();
    // The volume and progress bars need no click, as drag has already handled them.
    default: break;
    }
}

// From the playlist's left edge rightwards the wheel scrolls rows; elsewhere, or with no playlist,
// it turns the volume. The sign flips there: a wheel value of 1 moves the list one row on but
// lowers the volume by 5.
void Music::wheel(const MouseEvent& event) {
    if (const auto playlist = layout().playlist(); playlist && event.x >= playlist->left())
        scroll_playlist(event.wheel);
    else
        turn_volume(-event.wheel);
}

// What the order and the volume keys change shows at once in the line that a new song's title held.
void Music::turn_volume(int notches) {
    new_song_until_.reset();
    player().set_volume(player().volume() + notches * VOLUME_NOTCH);
}

void Music::next_order() {
    new_song_until_.reset();
    player().next_order();
}

void Music::scroll_playlist(int rows) {
    playlist_first_ += rows;
    // Stores the first row that the layout reports, not the raw sum.
    playlist_first_ = layout().first_row();
    invalidate();
}

void Music::show_current_row() {
    const int current = player().song_index();
    // Moves the list only as far as needed. With 5 rows and song 12 the first row must lie in 8 to
    // 12, so 3 becomes 8 while 10 stays.
    playlist_first_ = std::clamp(playlist_first_, current - layout().playlist_rows() + 1, current);
    // Scrolling by nothing still passes the new value through the layout and asks for a redraw.
    scroll_playlist(0);
}

// Describes the window as it is laid out now, leaving out the optional parts that have no room.
// The names matter: functions refers to the controls by them, so a renamed box must be renamed
// there too.
std::vector<App::LayoutBox> Music::layout_boxes() const {
    using Kind = LayoutBox::Kind;
    const MusicLayout layout = this->layout();
    std::vector<LayoutBox> boxes;
    const auto shown = [&](Kind kind, std::string name, std::optional<Rect> box) {
        if (box)
            boxes.push_back({kind, std::move(name), *box});
    };
    shown(Kind::TEXT, "cover", layout.cover());
    if (const auto info = layout.info()) {
        const MusicBackdrop::State state = backdrop_state(layout);
        for (const auto& [text, place, font, color, name] : MusicBackdrop::info_lines(state, *info))
            boxes.push_back({.kind = Kind::TEXT,
                             .name = fmt::format("song {}", name),
                             .rect = Rect::at(place, {Canvas::text_w(text, font), Canvas::font_h(font)}),
                             .text = text,
                             .font = font});
    }
    if (const auto footer = MusicBackdrop::footer_line(backdrop_state(layout)))
        boxes.push_back({.kind = Kind::TEXT,
                         .name = std::string(footer->name),
                         .rect = Rect::at(footer->place,
                                          {Canvas::text_w(footer->text, footer->font), Canvas::font_h(footer->font)}),
                         .text = footer->text,
                         .font = footer->font});
    shown(Kind::BAND, "spectrum", layout.visualizer());
    // With the note drawn before the bar.
    if (const auto bar = layout.volume())
        boxes.push_back({Kind::CONTROL, "volume", bar->inset(-22, -8, 0, -8)});
    shown(Kind::CONTROL, "order", layout.order());
    shown(Kind::BAND, "playlist", layout.playlist());
    boxes.push_back({Kind::TEXT, "elapsed", layout.elapsed_time()});
    boxes.push_back({Kind::TEXT, "length", layout.total_time()});
    boxes.push_back({Kind::CONTROL, "progress", layout.progress_track()});
    for (const Control button : {Control::PREVIOUS, Control::PLAY, Control::NEXT}) {
        const int radius = button == Control::PLAY ? MusicLayout::PLAY_RADIUS : MusicLayout::SKIP_RADIUS;
        const Point center = layout.button_center(button);
        boxes.push_back({Kind::CONTROL, fmt::format("button {}", ordinal(button)),
                         Rect::between(center.x - radius, center.y - radius, center.x + radius, center.y + radius)});
    }
    for (int index = layout.first_row(); index < layout.end_row() && layout.playlist(); ++index)
        boxes.push_back({Kind::CONTROL, fmt::format("row {}", index), layout.row(index).inset(8, 0, 8, 4)});
    // Comes after the other boxes, so the key list is handed a list that already holds the
    // controls named in functions.
    if (const auto keys = layout.keys())
        keys_.tell(boxes, functions(), *keys, Rect::of(layout.size()));
    return boxes;
}

// The playlist is not among them: the previous and next songs step through it.
std::vector<App::Function> Music::functions() const {
    // Must build the same name as layout_boxes does for the three round buttons.
    const auto button = [](Control control) { return fmt::format("button {}", ordinal(control)); };
    // The order and the volume show in their controls, or in the line that says them where those are left out.
    const auto shows_settings = [](std::string control) {
        return std::vector<std::string>{std::move(control), "song settings", "footer"};
    };
    return {{"play or pause", {button(Control::PLAY)}, "space"},
            {"previous song", {button(Control::PREVIOUS)}, "left"},
            {"next song", {button(Control::NEXT)}, "right"},
            {"go to a place in the song", {"progress"}},
            {"seek", {"progress"}, "shift+left"},
            {"seek", {"progress"}, "shift+right"},
            {.name = "repeat or shuffle", .controls = {"order"}, .key = "r", .shows = shows_settings("order")},
            {.name = "louder", .controls = {"volume"}, .key = "up", .shows = shows_settings("volume")},
            {.name = "quieter", .controls = {"volume"}, .key = "down", .shows = shows_settings("volume")}};
}
