/*
 * Runs each entered line as a job in one lasting session and takes the next prompt from the
 * interpreter's reply. feed() gives the job two callbacks: show_end() prints the outcome, and
 * settled() tells whether the prompt may return. A line that raises an exception leaves the
 * session in place, while a killed one has it replaced.
 */
#include "apps/terminal/irb_prompt.h"

#include "apps/terminal/embedded.h"
#include "apps/terminal/program_job.h"
#include "lib/base/text.h"
#include "lib/live/irb_line.h"
#include "lib/ruby/stops.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

namespace {

// The prelude's module of helpers, as the system made it.
const Tessarine::Value* helpers = nullptr;

} // namespace

// Later calls find the pointer set and do nothing, so the constructor can call it whether or not
// the boot has.
void IrbPrompt::define_helpers() {
    if (!helpers)
        helpers = new Tessarine::Value(Tessarine::eval(Embedded::IRB_PRELUDE_RB, "(prelude)"));
}

IrbPrompt::IrbPrompt(TerminalScreen& screen) : screen_(screen) {
    define_helpers();
    Tessarine::include_at_top_level(*helpers);
    screen_.puts_line(R"(Tessarine. Try: files, wm.notify("hi"), ps, spawn, open_app("Terminal"), Port. exit leaves.)",
                      Theme::DIM);
}

Tessarine::ProgramOwner::Held IrbPrompt::new_session() {
    Tessarine::ProgramOwner::Held session = Tessarine::ProgramOwner::make();
    session->definitions().undo_at_end();
    return session;
}

std::unique_ptr<TerminalJob> IrbPrompt::feed(const std::string& text, std::weak_ptr<OutputSink> sink) {
    const auto line = std::make_shared<IrbLine>(session_, program_, text, std::move(sink));
    // Both callbacks share the line, so its state and reply can still be read after its task has
    // ended.
    return std::make_unique<ProgramJob>(
        line, [this, line] { show_end(*line); }, [this, line] { return settled(*line); });
}

void IrbPrompt::close() {
    Velmar::sched().kill_each(Velmar::sched().tasks_of(program_));
}

bool IrbPrompt::settled(const IrbLine& line) {
    if (ended_session_ &&
        (line.stops() >= Tessarine::Stops::BEFORE_GIVING_UP || !ended_session_->definitions().changed()))
        ended_session_ = nullptr;
    return !ended_session_;
}

void IrbPrompt::show_end(const IrbLine& line) {
    prompt_ = FIRST_PROMPT;
    if (line.state() == Program::State::KILLED) {
        session_ = {};
        // The old program must be kept before program_ is overwritten, because settled() goes on
        // asking it whether its definitions are still changed.
        ended_session_ = Tessarine::ProgramOwner::kept(program_);
        program_ = new_session();
        screen_.puts_line("The line was killed. This is a new session: its local variables and globals are gone.",
                          Theme::YELLOW);
    } else if (line.state() != Program::State::FINISHED) {
        show_exception(screen_, line);
    } else if (line.session_closed()) {
        ended_ = true;
    } else {
        show_reply(line.reply());
    }
}

// A reply's last line is the next prompt.
void IrbPrompt::show_reply(std::string_view reply) {
    const size_t line_end = reply.rfind('\n');
    // Without a line break, rfind() + 1 wraps to 0: the whole reply becomes the prompt and nothing
    // is printed. "=> 3\nts> " prints "=> 3" and prompts with "ts> ".
    prompt_ = std::string(Text::rstrip(reply.substr(line_end + 1))) + ' ';
    if (line_end == std::string_view::npos)
        return;
    if (Tessarine::stopped(reply))
        show_interrupt(screen_, Tessarine::STOPPED);
    else
        screen_.puts_line(reply.substr(0, line_end), Text::contains(reply, "Error") ? Theme::YELLOW : Theme::GREEN);
}
