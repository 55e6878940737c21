#include "lib/base/numbers.h"
#include "lib/base/text.h"
#include "lib/desktop/wm.h"
#include "lib/live/bindings/bindings.h"
#include "lib/live/bindings/own_apps.h"
#include "lib/ruby/binding.h"
#include "lib/ruby/program_owner.h"
#include "lib/sched/scheduler.h"
#include "lib/storage/file_store.h"
#include "lib/system/velmar.h"

using Tessarine::Class, Tessarine::Module, Tessarine::Printable;

namespace {

// Ruby knows the sinks as the apps that they are.
std::shared_ptr<App> as_app(const std::shared_ptr<OutputSink>& sink) {
    return std::dynamic_pointer_cast<App>(sink);
}

// The apps that a program launches count in its share of what programs share, as what it opens itself does: a program
// would take a share for each app otherwise.
// The app is the launcher's own to act on, as a child is a process's.
template <typename Action>
std::weak_ptr<App> as_launcher(Action&& action) {
    const Tessarine::ProgramOwner::Launching launching(Velmar::sched().running_program()->mark());
    return OwnApps::opened_by_asker(action());
}

// A program sees its own tasks whole, and another's only as `ps` shows it: its pid, name, runs, busy ticks, kind and
// whether it lives (and that it is not the task that asks). What else a task has, the app that shows its output above
// all, is its program's alone.
const Task& whole(const Task& task) {
    if (Velmar::has_sched() && !Velmar::sched().sees_whole(task))
        throw Error("SecurityError", fmt::format("task {} is another program's", task.pid()));
    return task;
}

void bind_tasks() {
    Class<Task>("Task")
        .def("inspect", [](const Task& task) { return fmt::format("#<Task {} {}>", task.pid(), task.name()); })
        .def<&Task::pid>("pid")
        .def<&Task::name>("name")
        .def<&Task::runs>("runs")
        .def<&Task::busy_ticks>("busy_ticks")
        .def<&Task::interpreted>("interpreted")
        .def<&Task::alive>("alive?")
        .def("own?", [](const Task& task) { return !Velmar::has_sched() || Velmar::sched().sees_whole(task); })
        .def("sink", [](const Task& task) { return std::weak_ptr(as_app(whole(task).sink().lock())); })
        .def("stop_asked", [](const Task& task) { return whole(task).stop_asked(); })
        .def("alarms", [](const Task& task) { return whole(task).alarms(); })
        // Only the task that asks may be on its own fiber, so another program's answers false, as `find` over all
        // of them to reach the program's own running task expects.
        .def("on_own_fiber?", [](const Task& task) {
            return (!Velmar::has_sched() || Velmar::sched().sees_whole(task)) && task.on_own_fiber();
        });

    Class<Scheduler>("Scheduler")
        .def("inspect",
             [](const Scheduler& s) {
                 return fmt::format("#<Scheduler {}>", Text::counted(count_of(s.tasks()), "task"));
             })
        .def("tasks", [](const Scheduler& scheduler) { return scheduler.tasks(); })
        .def<&Scheduler::adopt>("adopt")
        .def<&Scheduler::alive>("alive?")
        .def("stop", [](Scheduler& scheduler, Pid pid) { scheduler.stop(pid, Tessarine::STOPPED_BY_CALL); })
        .def<&Scheduler::kill>("kill")
        .def<&Scheduler::in_interpreted_task>("in_interpreted_task?");
}

void bind_files() {
    Class<FileStore>("FileStore")
        .def("inspect", [](const FileStore& files) { return fmt::format("#<FileStore {}>", files.storage()); })
        .def<&FileStore::names>("names")
        .def<&FileStore::exist>("exist?")
        .def<&FileStore::get>("[]")
        .def<&FileStore::read>("read")
        .def("[]=", [](FileStore& files, const std::string& name,
                       const Printable& content) { files.write(name, content.text); })
        .def<&FileStore::remove>("delete")
        .def<&FileStore::rename>("rename")
        .def<&FileStore::persistent>("persistent?")
        .def<&FileStore::unsaved>("unsaved?")
        .def<&FileStore::disk_bytes>("disk_bytes")
        .def<&FileStore::disk_free_bytes>("disk_free_bytes")
        .def<&FileStore::storage>("storage")
        .def<&FileStore::flush>("flush")
        .def("format_disk",
             [](FileStore& files, std::optional<std::string> model) { return files.format_disk(model.value_or("")); });
}

std::weak_ptr<App> stdout_sink() {
    return as_app(Console::sink());
}

} // namespace

void Bindings::bind_system() {
    bind_tasks();
    bind_files();
    Module("Velmar")
        .def("wm", [] { return std::ref(Velmar::wm()); })
        .def("sched", [] { return std::ref(Velmar::sched()); })
        .def("files", [] { return std::ref(Velmar::files()); })
        .def<&stdout_sink>("stdout_sink")
        .def("stdout_sink=",
             [](std::optional<std::shared_ptr<App>> app) {
                 // Where native code prints is no program's to take: a program may point it only where it prints.
                 if (Velmar::has_sched() && !Velmar::sched().may_write_to(app.value_or(nullptr).get()))
                     throw Error("SecurityError", "a program may send the output only to where it prints");
                 Console::set_sink(app.value_or(nullptr));
             })
        .def<&Velmar::all_app_names>("all_app_names")
        .def<&Velmar::app_names>("app_names")
        .def<&Velmar::desktop_names>("desktop_names")
        .def("sample", [](const std::string& name) { return std::weak_ptr(Velmar::sample(name)); })
        // What is forgotten is handed over, the caller's own as an app it launched; another's is kept as it was.
        .def("forget_sample",
             [](const std::string& name) {
                 OwnApps::taken_by_asker(Velmar::kept_sample(name));
                 return Velmar::forget_sample(name);
             })
        .def("launch", [](const std::string& name) { return as_launcher([&] { return Velmar::launch(name); }); })
        .def("open_file",
             [](const std::string& app, const std::string& file) {
                 return as_launcher([&] { return Velmar::open_file(app, file); });
             })
        .def<&Velmar::reboot>("reboot");
}
