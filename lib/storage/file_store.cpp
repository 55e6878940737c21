#include "lib/storage/file_store.h"

#include <algorithm>

#include "lib/base/error.h"
#include "lib/base/text.h"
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
        if (std::string text = volume_.read_file(slot); volume_.intact(slot, text))
            put(volume_.name_at(slot), std::move(text));
        else
            damaged.push_back(volume_.name_at(slot));
    }
    if (!persistent())
        files_.clear();
    else if (!damaged.empty()) // named, so that the user can delete what takes room and cannot be read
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
    return file == files_.end() ? std::nullopt : std::optional(file->second.version);
}

void FileStore::write(std::string name, std::string text) {
    put(name, std::move(text));
    told_left_out_.erase(name);
    queue(name);
}

void FileStore::save(std::string name, std::string text) {
    write(name, std::move(text));
    if (!persistent())
        return notify(in_memory_because(why_in_memory(), name));
    to_tell_.insert(std::move(name));
}

void FileStore::put(const std::string& name, std::string text) {
    File& file = files_.try_emplace(name, File{.serial = next_serial_++}).first->second;
    file.text = std::move(text);
    file.version = next_version_++;
}

std::optional<std::string> FileStore::remove(std::string name) {
    auto file = files_.extract(name);
    told_left_out_.erase(name);
    to_tell_.erase(name);
    queue(name);
    return file ? std::optional(std::move(file.mapped().text)) : std::nullopt;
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
    // The old name that the disk holds the file under must wait for this name too.
    if (fresh_.contains(old_name))
        fresh_.insert(new_name);
    const bool on_disk = persistent() && VolumeDirectory::is_valid_name(old_name);
    const bool up_to_date = std::ranges::count(changed_, old_name) + std::ranges::count(left_out_, old_name) == 0;
    if (on_disk)
        renamed_.emplace_back(old_name, new_name);
    std::string text = remove(old_name).value();
    if (on_disk && up_to_date)
        put(new_name, std::move(text));
    else
        write(new_name, std::move(text));
}

std::vector<std::string> FileStore::names() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : files_)
        names.push_back(name);
    return names;
}

std::string FileStore::unused_name(std::string_view wanted, std::string_view separator) const {
    std::string name(wanted);
    for (int number = 2; exist(name); ++number)
        name = with_suffix(wanted, fmt::format("{}{}", separator, number));
    return name;
}

std::string FileStore::with_suffix(std::string_view name, std::string_view suffix) {
    const size_t dot = name.rfind('.');
    return std::string(name).insert(dot == 0 || dot == std::string_view::npos ? name.size() : dot, suffix);
}

std::optional<std::string> FileStore::only_in_memory(std::string_view name) const {
    if (!exist(name))
        return std::nullopt;
    if (!persistent())
        return in_memory_because(why_in_memory(), name);
    const auto refused = refused_.find(name);
    return refused == refused_.end() ? std::nullopt : std::optional(refused->second);
}

std::string FileStore::storage() const {
    switch (volume_.state()) {
    case State::READY:
        return fmt::format(
            "On disk, {:.1f} MB free{}", static_cast<double>(disk_free_bytes()) / MIB,
            refused_.empty() ? "" : fmt::format(", {} only in memory", Text::counted(count_of(refused_), "file")));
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

void FileStore::sync_step() {
    if (!unsaved())
        return;
    const int64_t free_before = volume_.free_bytes();
    if (volume_.saving()) {
        volume_.save_step();
        if (!volume_.saving())
            end_save();
    } else if (!renamed_.empty()) {
        rename_on_disk();
    } else {
        start_next_change();
    }
    if (!persistent())
        return give_up_disk();
    // Whatever made room may let a waiting file in: a removal, a smaller version, a rename over another file.
    if (volume_.free_bytes() > free_before)
        retry_left_out();
    let_go_of_old_names();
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
    for (const auto& [name, sentence] : refused_)
        lines.push_back(sentence);
    if (!lines.empty())
        throw Error("IOError", Text::join(lines, "; "));
}

void FileStore::queue(const std::string& name) {
    std::erase(left_out_, name);
    refused_.erase(name);
    if (held_.contains(name) && !exist(name))
        return;
    if (persistent() && std::ranges::find(changed_, name) == changed_.end())
        changed_.push_back(name);
}

void FileStore::rename_on_disk() {
    if (!volume_.rename(renamed_.front().first, renamed_.front().second))
        return save_renamed_files_afresh();
    renamed_.erase(renamed_.begin());
}

// The renames still to come may build on this one, so they all turn into saves under their new names. Each old name
// stays on the disk until the file is in under its new one.
void FileStore::save_renamed_files_afresh() {
    for (auto& [old_name, new_name] : std::exchange(renamed_, {})) {
        std::erase(changed_, old_name);
        held_.insert(std::move(old_name));
        queue(new_name);
        fresh_.insert(std::move(new_name));
    }
}

bool FileStore::waits_for_disk(const std::string& name) const {
    return std::ranges::count(changed_, name) + std::ranges::count(left_out_, name) > 0 || saving_ == name;
}

void FileStore::let_go_of_old_names() {
    if (std::ranges::any_of(fresh_, [&](const std::string& name) { return exist(name) && waits_for_disk(name); }))
        return;
    fresh_.clear();
    for (const std::string& name : std::exchange(held_, {}))
        queue(name);
}

// Removals go first, so that a clean-up on a full disk makes room before the new files need it.
void FileStore::start_next_change() {
    auto next = std::ranges::find_if(changed_, [&](const std::string& name) { return !exist(name); });
    if (next == changed_.end())
        next = changed_.begin();
    const std::string name = std::move(*next);
    changed_.erase(next);

    if (exist(name))
        return start_save(name);
    volume_.remove(name);
    retry_left_out();
}

void FileStore::start_save(const std::string& name) {
    using enum VelmarFS::SaveAnswer;
    switch (volume_.begin_save(name, read(name))) {
    case STARTED: saving_ = name; break;
    case NO_SPACE: return leave_out(name, "Disk full");
    case DIRECTORY_FULL: return leave_out(name, fmt::format("The disk holds {} files", VelmarFS::MAX_FILES));
    case BAD_NAME:
        to_tell_.erase(name);
        refused_[name] = in_memory_because(refusal_of(name), name);
        return notify(refused_[name]);
    }
}

void FileStore::end_save() {
    const std::string name = std::move(saving_).value();
    saving_.reset();
    if (persistent() && !waits_for_disk(name) && to_tell_.erase(name) > 0)
        notify("Saved " + name);
}

void FileStore::leave_out(const std::string& name, std::string_view reason) {
    left_out_.push_back(name);
    refused_[name] = in_memory_because(reason, name);
    to_tell_.erase(name);
    if (told_left_out_.insert(name).second)
        notify(refused_[name]);
}

void FileStore::retry_left_out() {
    for (const std::string& name : std::exchange(left_out_, {}))
        queue(name);
}

void FileStore::give_up_disk() {
    changed_.clear();
    renamed_.clear();
    fresh_.clear();
    held_.clear();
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

    renamed_.clear();
    fresh_.clear();
    held_.clear();
    saving_.reset();
    left_out_.clear();
    told_left_out_.clear();
    refused_.clear();
    gave_up_ = false;
    volume_.format();
    changed_ = persistent() ? names() : std::vector<std::string>();
    std::ranges::sort(changed_, {}, [&](const std::string& name) { return files_.at(name).serial; });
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
