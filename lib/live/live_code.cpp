#include "lib/live/live_code.h"

#include <algorithm>
#include <new>
#include <optional>
#include <utility>

#include "lib/base/scope_exit.h"
#include "lib/base/text.h"
#include "lib/live/embedded.h"
#include "lib/live/live_app.h"
#include "lib/ruby/tessarine.h"
#include "lib/sched/scheduler.h"
#include "lib/system/velmar.h"

namespace LiveCode {
namespace {

constexpr std::string_view SKETCH_METHOD = "def draw(", SKETCH_CLASS = "Sketch";
// Reports look for the user's lines under "(eval)", so the system's own texts go by another name.
constexpr std::string_view USER_FILE = "(eval)", OWN_TEXT = "(live)";

constexpr std::string_view OPENING = "module Live; ";
// A sketch's, which is the longer.
const std::string SKETCH_OPENING = fmt::format("{}class {} < SketchBase; ", OPENING, SKETCH_CLASS);

// What every build reaches by name, as the prelude made it: a program that removed or replaced one is given it back
// before the next build, and Live, in which every app's classes are defined, is no program's to freeze.
struct Bound {
    Tessarine::Value top, live, app, sketch_base;
};
const Bound* bound = nullptr;

// Nothing but such a name is ever pasted into the texts that are evaluated.
bool is_constant_name(std::string_view name) {
    const auto in_word = [](char byte) { return Text::is_letter(byte) || Text::is_digit(byte) || byte == '_'; };
    return !name.empty() && Text::is_upper(name.front()) && std::ranges::all_of(name, in_word);
}

// It holds no line break, so every line of the file keeps its number.
std::string opening_for(const std::vector<std::string>& classes, LiveApp::Kind kind) {
    for (const std::string& name : classes)
        if (name == "App" || name == "SketchBase")
            throw Error("NameError", fmt::format("an app cannot be called {}: every live app is built on it", name));
    return kind == LiveApp::Kind::SKETCH ? SKETCH_OPENING : std::string(OPENING);
}

// Where the first line that is `__END__` alone begins, or the source's end.
size_t first_end_line(std::string_view source) {
    constexpr std::string_view END = "__END__";
    for (size_t line = 0; line < source.size(); line = source.find('\n', line) + 1) {
        const std::string_view rest = source.substr(line);
        if (rest.starts_with(END)) {
            const std::string_view after = rest.substr(END.size());
            if (after.empty() || after.starts_with('\n') || after.starts_with("\r\n"))
                return line;
        }
        if (source.find('\n', line) == std::string_view::npos)
            break;
    }
    return source.size();
}

// Where the line that ends the code begins, as Ruby reads `__END__` alone on a line, or the source's end: what follows
// is the program's data, no code. The parser finds it, as it does a script's, so that one inside a heredoc or a string
// is no end; a source with no such line at all needs no parse. One that does not parse, or that there is no memory to
// parse, is cut at the first such line, for the build to tell what is wrong in the code before it.
size_t end_of_code(std::string_view source) {
    const size_t first = first_end_line(source);
    if (first == source.size())
        return first;
    try {
        if (const auto end = Tessarine::code_end(source))
            return *end;
    } catch (const std::bad_alloc&) {
    } catch (const Error& error) {
        if (error.class_name() != "NoMemoryError")
            throw;
    }
    return first;
}

std::string_view code_of(std::string_view source) {
    return source.substr(0, end_of_code(source));
}

void restore_bound() {
    Tessarine::restore_constant(bound->top, "Live", bound->live);
    Tessarine::restore_constant(bound->live, "App", bound->app);
    Tessarine::restore_constant(bound->live, "SketchBase", bound->sketch_base);
}

} // namespace

void load_prelude() {
    if (bound)
        return;
    Tessarine::eval(Embedded::PRELUDE_RB, OWN_TEXT);
    const auto found =
        Tessarine::eval("[Object, Live, Live::App, Live::SketchBase]", OWN_TEXT).as<std::vector<Tessarine::Value>>();
    bound = new Bound{found[0], found[1], found[2], found[3]};
    Tessarine::keep_unfrozen(bound->live);
}

std::vector<std::string> app_classes(std::string_view source) {
    std::vector<std::string> names;
    for (const std::string& line : Text::split(code_of(source), "\n")) {
        const auto words = Text::words(line);
        if (words.size() >= 4 && words[0] == "class" && words[2] == "<" && words[3] == "App" &&
            is_constant_name(words[1]))
            names.push_back(words[1]);
    }
    return names;
}

bool is_sketch(std::string_view whole) {
    const std::string_view source = code_of(whole);
    return source.starts_with(SKETCH_METHOD) || Text::contains(source, std::string("\n").append(SKETCH_METHOD));
}

bool is_live(std::string_view source) {
    return is_sketch(source) || !app_classes(source).empty();
}

namespace {

// The classes that a source defines in Live.
std::vector<std::string> classes_of(std::string_view source) {
    std::vector<std::string> classes = app_classes(source);
    if (classes.empty())
        classes.emplace_back(SKETCH_CLASS);
    return classes;
}

// A build that runs in a task, while that task lives: its classes, and what a build in its caller's task holds, which
// goes when that task is found gone, since a kill drops the caller's stack without unwinding it.
struct Building {
    Pid task;
    std::vector<std::string> classes;
    std::shared_ptr<Steps> steps;
    Tessarine::ProgramOwner::Held program;
};
std::vector<Building> buildings;

// The task that builds one of those classes, if any.
std::optional<Pid> builder_of(const std::vector<std::string>& classes) {
    std::erase_if(buildings, [](const Building& each) { return !Velmar::sched().alive(each.task); });
    for (const Building& each : buildings)
        if (std::ranges::find_first_of(each.classes, classes) != each.classes.end())
            return each.task;
    return std::nullopt;
}

Error another_build() {
    return Error("RuntimeError", "another live app is being built: open this one once it is");
}

// A build of the same classes is waited for, since the object is made of the class that the name gives once the
// file's code has run; builds of other classes go on beside it. One that the task itself runs further out never ends
// while this one waits, nor does another while this one cannot yield.
void wait_for_builders(const std::vector<std::string>& classes, Pid task) {
    while (const auto builder = builder_of(classes)) {
        if (*builder == task)
            throw Error("RuntimeError", fmt::format("{} is being built already, further out", classes.back()));
        if (!Velmar::sched().in_interpreted_task())
            throw another_build();
        Velmar::sched().pause();
    }
}

// The task's innermost build ends.
void forget_build_of(Pid task) {
    const auto last = std::ranges::find(buildings.rbegin(), buildings.rend(), task, &Building::task);
    if (last != buildings.rend())
        buildings.erase(std::next(last).base());
}

} // namespace

// Builds of the same classes must not run in the middle of each other: nor while a task's build is preempted.
Steps::Steps(std::string_view source) {
    std::vector<std::string> classes = classes_of(source);
    if (builder_of(classes))
        throw another_build();
    load_prelude();
    restore_bound();
    kind = app_classes(source).empty() ? LiveApp::Kind::SKETCH : LiveApp::Kind::APP;
    started_class = classes.back();

    const std::string opening = opening_for(classes, kind);
    // A class that is defined anew, and not reopened, loses its deleted methods while its old objects keep them.
    for (const std::string& name : classes)
        Tessarine::remove_constant(bound->live, name);
    // The closing comes before the data, if any, which the code reads as DATA.
    const size_t code_ends = end_of_code(source);
    text = fmt::format("{}{}\n{}{}{}", opening, source.substr(0, code_ends),
                       kind == LiveApp::Kind::SKETCH ? "end; end" : "end", code_ends < source.size() ? "\n" : "",
                       source.substr(code_ends));
}

void Steps::run() {
    Tessarine::run(text);
    started = Tessarine::make_instance(USER_FILE, bound->live, started_class);
    if (!started.failure)
        asked = LiveApp::ask_opening(started.answer);
}

std::shared_ptr<LiveApp> Steps::app(const std::string& file_name, Tessarine::ProgramOwner::Held program) const {
    const std::string problem =
        started.failure ? fmt::format("{}\n{}", started.failure->line, started.failure->text) : "";
    return LiveApp::make(started.answer, file_name, kind, problem, asked, std::move(program));
}

// Nothing of the build is on the task's own stack but what a kill may drop.
void build_in_task(Steps& steps, std::string_view source, Pid task) {
    const std::vector<std::string> classes = classes_of(source);
    wait_for_builders(classes, task);
    {
        const Scheduler::Held held(Velmar::sched());
        steps = Steps(source);
        buildings.push_back({task, classes, nullptr, nullptr});
    }
    const ScopeExit built([task] { forget_build_of(task); });
    steps.run();
}

std::shared_ptr<LiveApp> build_in_callers_task(std::string_view source, const std::string& file_name) {
    const Pid task = Velmar::sched().running_pid();
    const std::vector<std::string> classes = classes_of(source);
    wait_for_builders(classes, task);
    Steps* steps;
    Tessarine::ProgramOwner* program;
    {
        const Scheduler::Held held(Velmar::sched());
        buildings.push_back({task, classes, std::make_shared<Steps>(source), Tessarine::ProgramOwner::make()});
        steps = buildings.back().steps.get();
        program = buildings.back().program.get();
    }
    const ScopeExit built([task] { forget_build_of(task); });
    try {
        const Tessarine::ProgramOwner::Entered as_its_own(program, Tessarine::ProgramOwner::As::PROGRAM);
        steps->run();
    } catch (...) {
        // No app is left whose methods could read what the file's code kept in globals, or call what it defined: that
        // comes back.
        program->globals().forget();
        program->definitions().undo();
        throw;
    }
    const auto entry = std::ranges::find(buildings.rbegin(), buildings.rend(), task, &Building::task);
    return steps->app(file_name, entry->program);
}

// Ruby quotes a line above a caret, and puts "..." in place of the beginning of a long one.
std::string tidy(std::string message) {
    for (const std::string_view opening : {std::string_view(SKETCH_OPENING), OPENING})
        for (size_t dropped = 0; dropped + 1 < opening.size(); ++dropped) {
            const std::string quoted =
                dropped == 0 ? std::string(opening) : "..." + std::string(opening.substr(dropped));
            const size_t at = message.find(quoted);
            if (at == std::string::npos)
                continue;
            const size_t below = message.find('\n', at) + 1;
            if (below > 0 && message.find_first_not_of(". ", below) >= below + quoted.size())
                message.erase(below, quoted.size());
            return message.erase(at, quoted.size());
        }
    return message;
}

} // namespace LiveCode
