#include "lib/storage/file_store.h"

#include <algorithm>
#include <ranges>

#include "lib/base/error.h"
#include "lib/base/text.h"
#include "lib/base/utf8.h"
#include "lib/platform/port.h"
#include "lib/platform/serial.h"
#include "lib/storage/embedded.h"
#include "lib/storage/live_examples.h"

namespace {

using State = VelmarFS::State;

const std::pair<const char*, std::string_view> DEFAULT_FILES[] = {
    {"motd", "Welcome to Velmar.\nEverything on this screen is drawn by the system itself."},
    {"todo", "write a network driver"},
    {"hello.rb", Embedded::HELLO_RB},
};

std::string in_memory_because(std::string_view reason, std::string_view name) {
    return name.empty() ? fmt::format("{}: a file with no name is only in memory", reason)
                        : fmt::format("{}: {} is only in memory", reason, name);
}

std::string_view refusal_of(std::string_view name) {
    if (name.empty())
        return "The disk needs a name";
    return name.size() > VolumeDirectory::NAME_BYTES ? "Name too long for the disk" : "A zero byte in the name";
}

} // namespace

FileStore::FileStore(VelmarFS volume) : volume_(std::move(volume)) {
    const Ticks start = Port::ticks();
    load_or_start_fresh();
    Serial::log("files: {}, {} files, {} ms", storage(), files_.size(), (Port::ticks() - start) * MILLIS_PER_TICK);
}

void FileStore::load_or_start_fresh() {
    if (volume_.mount() == State::READY && !volume_.formatted_now())
        load_from_disk();
    if (persistent() && !volume_.formatted_now())
        return;

    create_default_files();
    switch (volume_.state()) {
    case State::NO_DISK: break;
    case State::READY: return notify("New disk formatted: files are kept from now on");
    case State::FOREIGN: return notify("Unknown disk left untouched: files stay in memory");
    case State::DAMAGED: return notify("Damaged disk left untouched: files stay in memory");
    case State::FAILED: return notify("The disk does not answer: files stay in memory");
    }
}

void FileStore::load_from_disk() {
    std::vector<std::string> damaged;
    for (int slot = 0; slot < VelmarFS::MAX_FILES && persistent(); ++slot) {
        if (volume_.name_at(slot).empty())
            continue;
        if (std::string text = volume_.read_file(slot); volume_.intact(slot, text)) {
            put(volume_.name_at(slot), std::move(text));
            on_disk_[volume_.name_at(slot)] = files_.at(volume_.name_at(slot)).version;
        } else {
            damaged.push_back(volume_.name_at(slot));
        }
    }
    if (!persistent()) {
        files_.clear();
        on_disk_.clear();
        names_given_.clear();
    } else if (!damaged.empty()) // named, so that the user can delete what takes room and cannot be read
        notify(fmt::format("{} on the disk left out: {}", Text::counted(count_of(damaged), "damaged file"),
                           Text::join(damaged, ", ")));
}

void FileStore::create_default_files() {
    for (const auto& [name, text] : DEFAULT_FILES)
        write(name, std::string(text));
    LiveExamples::restore(*this);
}

std::optional<std::string> FileStore::get(std::string_view name) const {
    return exist(name) ? std::optional(read(name)) : std::nullopt;
}

const std::string& FileStore::read(std::string_view name) const {
    static const std::string nothing;
    const auto file = files_.find(name);
    return file == files_.end() ? nothing : file->second.text;
}

std::optional<int64_t> FileStore::version(std::string_view name) const {
    const auto file = files_.find(name);
    return file == files_.end() ? std::nullopt : std::optional(file->second.stamp);
}

void FileStore::write(std::string name, std::string text) {
    put(name, std::move(text));
    settled_ = false;
}

void FileStore::save(std::string name, std::string text) {
    write(name, std::move(text));
    if (!persistent())
        return notify(in_memory_because(why_in_memory(), name));
    told_.erase(name); // the user asked, so the user hears the answer
    to_tell_.insert(std::move(name));
}

void FileStore::put(const std::string& name, std::string text) {
    const auto [place, added] = files_.try_emplace(name, File{.serial = next_serial_});
    File& file = place->second;
    if (added)
        ++next_serial_;
    else
        let_go_of_version(file.version);
    file.text = std::move(text);
    file.stamp = file.changed = file.version = next_serial_++;
    names_given_[file.version] = {name};
}

std::optional<std::string> FileStore::remove(std::string name) {
    auto file = files_.extract(name);
    told_.erase(name);
    to_tell_.erase(name);
    refused_.erase(name);
    settled_ = false;
    if (!file)
        return std::nullopt;
    let_go_of_version(file.mapped().version);
    return std::move(file.mapped().text);
}

void FileStore::rename(std::string old_name, std::string new_name) {
    if (!exist(old_name))
        throw ArgumentError("no file called {}", old_name);
    if (old_name == new_name)
        return;
    // The file would leave the disk under its old name and never reach it under the new one.
    if (persistent() && !VolumeDirectory::is_valid_name(new_name))
        throw ArgumentError("the disk cannot keep that name: it takes 1 to {} bytes, none of them zero",
                            VolumeDirectory::NAME_BYTES);
    File file = files_.extract(old_name).mapped();
    if (const auto replaced = files_.find(new_name); replaced != files_.end()) {
        file.serial = replaced->second.serial;
        let_go_of_version(replaced->second.version);
        files_.erase(replaced);
    } else {
        file.serial = next_serial_++;
    }
    file.stamp = file.changed = next_serial_++;
    names_given_[file.version].insert(new_name);
    files_.emplace(new_name, std::move(file));
    for (const std::string& name : {old_name, new_name}) {
        told_.erase(name);
        to_tell_.erase(name);
        refused_.erase(name);
    }
    settled_ = false;
}

std::vector<std::string> FileStore::names() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : files_)
        names.push_back(name);
    return names;
}

std::string FileStore::unused_name(std::string_view wanted, std::string_view separator, std::string_view mark) const {
    for (int number = 1;; ++number) {
        const std::string suffix = number == 1 ? std::string(mark) : fmt::format("{}{}{}", mark, separator, number);
        if (std::string name = fitted_name(wanted, suffix); !exist(name))
            return name;
    }
}

// The stem gives way, so that what tells the names apart stays. An extension that leaves no room is taken as stem.
std::string FileStore::fitted_name(std::string_view name, std::string_view suffix) {
    const size_t dot = name.rfind('.');
    const bool extension = dot != 0 && dot != std::string_view::npos &&
                           name.size() - dot + suffix.size() < static_cast<size_t>(VolumeDirectory::NAME_BYTES);
    const std::string_view stem = extension ? name.substr(0, dot) : name;
    const std::string_view ending = extension ? name.substr(dot) : std::string_view();
    const size_t room =
        VolumeDirectory::NAME_BYTES - std::min<size_t>(ending.size() + suffix.size(), VolumeDirectory::NAME_BYTES);
    return fmt::format("{}{}{}", Utf8::fit_bytes(stem, room), suffix, ending);
}

std::optional<std::string> FileStore::only_in_memory(std::string_view name) const {
    if (!exist(name))
        return std::nullopt;
    if (!persistent())
        return in_memory_because(why_in_memory(), name);
    return refusal_of_file(name);
}

std::optional<std::string> FileStore::refusal_of_file(std::string_view name) const {
    if (!persistent())
        return std::nullopt;
    const File& file = files_.find(name)->second;
    if (const auto refused = refused_.find(name); refused != refused_.end() && refused->second.version == file.version)
        return refused->second.sentence;
    // Nothing else can be done, so the file waits for another one that waits for room.
    const auto held = on_disk_.find(name);
    if (settled_ && (held == on_disk_.end() || held->second != file.version))
        return in_memory_because("Disk full", name);
    return std::nullopt;
}

std::string FileStore::storage() const {
    switch (volume_.state()) {
    case State::READY: {
        const auto refused =
            std::ranges::count_if(files_, [&](const auto& file) { return refusal_of_file(file.first).has_value(); });
        return fmt::format("On disk, {:.1f} MB free{}", static_cast<double>(disk_free_bytes()) / MIB,
                           refused == 0 ? "" : fmt::format(", {} only in memory", Text::counted(refused, "file")));
    }
    case State::NO_DISK: return "In memory, no disk";
    case State::FOREIGN: return "In memory, unknown disk";
    case State::DAMAGED: return "In memory, damaged disk";
    default: return "In memory, the disk failed";
    }
}

void FileStore::write_behind(ShowNotice show, const std::function<void()>& yield) {
    show_notices_with(std::move(show));
    for (;; yield())
        sync_step();
}

bool FileStore::unsaved() const {
    if (volume_.saving())
        return true;
    if (!settled_)
        settled_ = !next_step().has_value();
    return !settled_;
}

void FileStore::sync_step() {
    if (!unsaved())
        return;
    const int64_t free_before = volume_.free_bytes();
    const size_t names_before = on_disk_.size();
    if (volume_.saving()) {
        volume_.save_step();
        if (!volume_.saving() && persistent())
            end_save();
    } else {
        take(next_step().value());
    }
    if (!persistent())
        return give_up_disk();
    settled_ = false;
    if (volume_.saving())
        return;
    // Whatever made room may let a waiting file in: a removal, a smaller version, a rename over another file.
    if (volume_.free_bytes() > free_before || on_disk_.size() < names_before)
        std::erase_if(refused_, [](const auto& refused) { return refused.second.waits_for_room; });
    forget_unheld_versions();
    tell_saved_files();
    if (!unsaved())
        volume_.flush();
    if (!persistent())
        give_up_disk();
}

void FileStore::flush() {
    while (unsaved())
        sync_step();
    if (gave_up_)
        throw Error("IOError", "The disk failed: files stay in memory");
    std::vector<std::string> lines;
    for (const auto& [name, file] : files_)
        if (auto sentence = refusal_of_file(name))
            lines.push_back(std::move(*sentence));
    if (!lines.empty())
        throw Error("IOError", Text::join(lines, "; "));
}

// The next step follows from what the disk holds against what memory has, and no step lets go of the last copy on the
// disk of a text that a file in memory still has. Removals go first, so that a clean-up on a full disk makes room
// before the new files need it; then renames, which take one write; then saves, oldest change first.
std::optional<FileStore::Step> FileStore::next_step() const {
    if (!persistent())
        return std::nullopt;
    for (const auto& [name, version] : on_disk_)
        if (!exist(name) && can_let_go(name))
            return Step{Action::REMOVE, name};

    std::vector<const std::pair<const std::string, File>*> behind;
    for (const auto& file : files_) {
        const auto held = on_disk_.find(file.first);
        const auto refused = refused_.find(file.first);
        if ((held == on_disk_.end() || held->second != file.second.version) &&
            (refused == refused_.end() || refused->second.version != file.second.version))
            behind.push_back(&file);
    }
    std::ranges::sort(behind, {}, [](const auto* file) { return file->second.changed; });
    const auto copy_of = [&](int64_t version) {
        const auto copy = std::ranges::find(on_disk_, version, &std::pair<const std::string, int64_t>::second);
        return copy == on_disk_.end() ? std::nullopt : std::optional(copy->first);
    };

    for (const auto* file : behind) {
        const auto copy = copy_of(file->second.version);
        if (copy && volume_.renames_in_one_write(*copy, file->first) &&
            (!on_disk_.contains(file->first) || can_let_go(file->first)))
            return Step{Action::RENAME, *copy, file->first};
    }
    // Files that trade places each hold on to the text that another one wants. One of those texts moves aside to a
    // name that it was given on the way, which lets the others move in turn.
    for (const auto* file : behind) {
        const auto copy = copy_of(file->second.version);
        if (!copy || !exist(*copy) || !on_disk_.contains(file->first) || can_let_go(file->first))
            continue;
        if (auto aside = step_aside(*copy, file->first, file->second.version))
            return aside;
    }
    for (const auto* file : behind)
        if (!on_disk_.contains(file->first) || can_let_go(file->first))
            return Step{Action::SAVE, file->first};
    return std::nullopt;
}

// Whether the disk's entry of that name can go: no file in memory has its text, or the disk has another copy.
bool FileStore::can_let_go(const std::string& name) const {
    const int64_t version = on_disk_.at(name);
    const bool wanted = std::ranges::any_of(files_, [&](const auto& file) { return file.second.version == version; });
    return !wanted || std::ranges::count(on_disk_ | std::views::values, version) > 1;
}

// Moves the version to another name that it was given, where one write can put it. Failing that, a name that it was
// given and whose text on the disk is no longer wanted goes first, which frees that name.
std::optional<FileStore::Step> FileStore::step_aside(const std::string& held_under, const std::string& wanted_under,
                                                     int64_t version) const {
    const auto given = names_given_.find(version);
    if (given == names_given_.end())
        return std::nullopt;
    std::optional<Step> freeing;
    for (const std::string& name : given->second) {
        if (name == held_under || name == wanted_under || !VolumeDirectory::is_valid_name(name))
            continue;
        const bool free = !on_disk_.contains(name) || can_let_go(name);
        if (free && volume_.renames_in_one_write(held_under, name))
            return Step{Action::RENAME, held_under, name};
        if (free && on_disk_.contains(name) && !freeing)
            freeing = Step{Action::REMOVE, name};
    }
    return freeing;
}

void FileStore::take(const Step& step) {
    switch (step.action) {
    case Action::REMOVE:
        volume_.remove(step.name);
        on_disk_.erase(step.name);
        break;
    case Action::RENAME:
        if (!volume_.rename(step.name, step.new_name))
            break;
        on_disk_[step.new_name] = on_disk_.at(step.name);
        on_disk_.erase(step.name);
        break;
    case Action::SAVE: start_save(step.name);
    }
}

void FileStore::start_save(const std::string& name) {
    using enum VelmarFS::SaveAnswer;
    switch (volume_.begin_save(name, read(name))) {
    case STARTED: saving_ = Saving{name, files_.at(name).version}; break;
    case NO_SPACE: return refuse(name, in_memory_because("Disk full", name), true);
    case DIRECTORY_FULL:
        return refuse(name, in_memory_because(fmt::format("The disk holds {} files", VelmarFS::MAX_FILES), name), true);
    case BAD_NAME: return refuse(name, in_memory_because(refusal_of(name), name), false);
    }
}

void FileStore::refuse(const std::string& name, std::string sentence, bool waits_for_room) {
    to_tell_.erase(name);
    if (told_[name] != sentence) {
        told_[name] = sentence;
        notify(sentence);
    }
    refused_[name] = Refusal{files_.at(name).version, std::move(sentence), waits_for_room};
}

void FileStore::end_save() {
    on_disk_[saving_->name] = saving_->version;
    saving_.reset();
}

bool FileStore::on_disk(int64_t version) const {
    return std::ranges::count(on_disk_ | std::views::values, version) > 0 || (saving_ && saving_->version == version);
}

// The file in memory no longer has this version.
void FileStore::let_go_of_version(int64_t version) {
    if (!on_disk(version))
        names_given_.erase(version);
}

// A version that neither memory nor the disk holds any more can never be wanted again.
void FileStore::forget_unheld_versions() {
    std::erase_if(names_given_, [&](const auto& given) {
        return !on_disk(given.first) &&
               std::ranges::none_of(files_, [&](const auto& file) { return file.second.version == given.first; });
    });
}

// The disk keeps each of these files as it is in memory now.
void FileStore::tell_saved_files() {
    const auto kept = [&](const std::string& name) {
        const auto held = on_disk_.find(name);
        return exist(name) && held != on_disk_.end() && held->second == files_.at(name).version;
    };
    std::erase_if(told_, [&](const auto& told) { return kept(told.first); });
    for (auto name = to_tell_.begin(); name != to_tell_.end();) {
        if (kept(*name)) {
            notify("Saved " + *name);
            name = to_tell_.erase(name);
        } else {
            ++name;
        }
    }
}

void FileStore::give_up_disk() {
    on_disk_.clear();
    refused_.clear();
    to_tell_.clear();
    saving_.reset();
    gave_up_ = true;
    notify("The disk failed: files stay in memory");
}

std::string FileStore::why_in_memory() const {
    switch (volume_.state()) {
    case State::NO_DISK: return "No disk";
    case State::FOREIGN: return "Unknown disk left untouched";
    case State::DAMAGED: return "Damaged disk left untouched";
    default: return "The disk failed";
    }
}

std::string FileStore::format_disk(std::string_view model) {
    const Disk& disk = volume_.disk();
    if (!disk.present())
        return "No disk to format";
    const std::string label = disk.model().empty() ? disk.name() : disk.model();
    if (model != label)
        return fmt::format("Not formatted. This erases {0} ({1}): files.format_disk('{1}')", disk.name(), label);

    on_disk_.clear();
    saving_.reset();
    refused_.clear();
    told_.clear();
    gave_up_ = false;
    volume_.format();
    // In the order of creation.
    for (auto& [name, file] : files_)
        file.changed = file.serial;
    settled_ = false;
    return storage();
}

void FileStore::show_notices_with(ShowNotice show) {
    show_notice_ = std::move(show);
    for (const std::string& text : std::exchange(kept_notices_, {}))
        show_notice_(text);
}

void FileStore::notify(const std::string& text) {
    Serial::log("files: {}", text);
    if (show_notice_)
        show_notice_(text);
    else
        kept_notices_.push_back(text);
}
