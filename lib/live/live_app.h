#pragma once

#include <deque>

#include "lib/desktop/app.h"
#include "lib/live/live_failure.h"
#include "lib/platform/hw.h"
#include "lib/ruby/program_owner.h"
#include "lib/ruby/value.h"
#include "lib/sched/task.h"

// Gives a Ruby object a window. Every call into the object is guarded, so nothing that it does reaches the window
// manager: a failure blocks the app, or hands the window back to the version before if the new one has never drawn.
//
// What the desktop asks of the object in its frames (ticks, draws, events, the closing) is answered in a task of the
// app's program, in the order asked, where its code is preempted and stopped as any program's: the desktop goes on
// meanwhile with the picture that the app drew last. What a program's code asks of it runs in that program's task.
class LiveApp final : public App {
public:
    // A sketch is drawn by the clock; an app when it asks to be.
    enum class Kind { APP, SKETCH };

    static constexpr Ticks FRAME_TICKS = 3, TITLE_TICKS = 20;

    // What the window shows of the object as it opens: the object's answers, or what stands for them where one raised,
    // which is the app's failure then.
    struct Opening {
        std::string title = "Live app", glyph = "?";
        int64_t color = 0;
        Size size{640, 420};
        std::optional<LiveFailure> failure;
    };
    // Asks the object for them in the task that builds it, which runs for the app's program where the alarm preempts
    // it and Ctrl+C stops it: never in the desktop's frame. What it raises but a failure comes out as an Error.
    static Opening ask_opening(const Tessarine::Value& script);

    // The problem is the report of what went wrong in making the object, or empty. The object was made for the
    // program given, which the app goes on as.
    static std::shared_ptr<LiveApp> make(Tessarine::Value script, std::string file_name, Kind kind,
                                         std::string_view problem, const Opening& opening,
                                         Tessarine::ProgramOwner::Held program = Tessarine::ProgramOwner::make());

    // Goes on in this window with the object of a newer build, as the same program.
    void adopt(const LiveApp& fresh);

    const Tessarine::Value& script() const { return script_; }
    const std::string& file_name() const { return file_name_; }
    bool is_sketch() const { return kind_ == Kind::SKETCH; }
    // Whether the object is called no more.
    bool failed() const { return blocked_; }
    // Of the last failure, which an app that has fallen back has too.
    const std::string& failure() const { return failure_.text; }
    int failure_line() const { return failure_.line; }
    std::string failure_place() const { return failure_.place(file_name_); }
    int64_t failure_count() const { return failure_count_; }

    std::string title() const override { return title_; }
    std::string icon_glyph() const override { return icon_glyph_; }
    Color icon_color() const override { return icon_color_; }
    Size initial_size() const override { return initial_size_; }

    void draw(Canvas& canvas) override;
    bool draws_aside() const override { return !blocked_ && from_desktop(); }
    void key(const KeyEvent& event) override;
    void mouse(const MouseEvent& event) override;
    void tick() override;
    void resized(Size size) override;
    void closed() override;
    void open_file(const std::string& name) override;
    ProgramMark::SharedBy counted_in() const override { return program_ ? program_->share() : opener(); }

protected:
    bool runs_as(const ProgramMark::Share& share) const override;

private:
    // A call that the desktop asked for, which waits for the app's task.
    struct Asked {
        enum class Call { TICK, DRAW, KEY, MOUSE, RESIZED, CLOSED, OPEN_FILE };
        Call call;
        KeyEvent key = {};
        MouseEvent mouse = {};
        Size size = {};
        std::string name = {};
        // For a tick: whether the title is due to be asked for again.
        bool title = false;
    };
    // Events beyond these, while the app does not answer, are dropped, as a keyboard's buffer drops what overflows it.
    static constexpr size_t MOST_ASKED = 1024;

    LiveApp(Tessarine::Value script, std::string file_name, Kind kind);

    // Whether the call comes from the desktop, which no program's code may hold up, rather than from a program's task.
    static bool from_desktop();
    void ask(Asked asked);
    bool asked_for(Asked::Call call) const;
    void answer(const Asked& asked);
    void start_task();
    // Where the app's task has been killed, with its call or while it waited.
    void notice_end_of_task();
    void stop_if_held_up();
    void tell_if_busy();
    void answer_tick(bool title);
    void answer_draw();
    void draw_on(const std::shared_ptr<Canvas>& canvas);

    // Runs the action as a call of the app's program. Whether it ran: not when the app is blocked, nor when the call
    // itself failed, which has then been recorded.
    template <typename Action>
    bool bridge(const Action& action);
    // Calls the app's own method. What it raises that the app's own code would rescue is the app's failure, which is
    // recorded. Whether all went well.
    template <typename... Arguments>
    bool forward(const char* method, const Arguments&... arguments);

    // Watches its host from now on. Whether that went well.
    bool connect();
    void take_opening(const Opening& opening);
    void draw_script(const std::shared_ptr<Canvas>& canvas);
    void show_title(const std::string& title);
    void fail(LiveFailure failure);

    Tessarine::Value script_;
    // Each app is a program of its own, whichever task calls it: what it opens is its own, not its caller's, nor that
    // of the other apps that the desktop calls.
    Tessarine::ProgramOwner::Held program_ = Tessarine::ProgramOwner::make();
    std::optional<Tessarine::Value> previous_;
    std::string file_name_;
    Kind kind_;

    LiveFailure failure_;
    int64_t failure_count_ = 0;
    bool blocked_ = false;
    bool drawn_ = false;

    std::string title_ = "Live app";
    std::string icon_glyph_ = "?";
    Color icon_color_ = Theme::ACCENT2;
    Size initial_size_{640, 420};

    Ticks started_;
    std::optional<Ticks> frame_at_, title_at_;
    // The canvas that the app draws on, as Ruby knows it, and which one that is. In its task the app draws on one of
    // its own, which is put on the window whole once the draw has returned: the one that its draw answers draws on.
    Tessarine::Value ruby_canvas_;
    const Canvas* wrapped_canvas_ = nullptr;
    std::shared_ptr<Canvas> drawing_, answering_canvas_;

    // The task that answers the desktop's calls, what waits for it, and since when it answers one.
    std::optional<Pid> task_;
    std::weak_ptr<std::shared_ptr<LiveApp>> keeper_;
    std::deque<Asked> asked_;
    std::optional<Ticks> answering_since_;
    bool closing_ = false;
    bool busy_told_ = false;
    // The stops that Ctrl+C in the window asked for, of the task's call.
    int stops_asked_ = 0;
};
