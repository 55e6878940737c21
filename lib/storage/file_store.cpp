#include "lib/storage/file_store.h"

#include <algorithm>
#include <charconv>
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

// A name that no user file can have marks what the store set aside: a byte that no UTF-8 text holds, then words that
// an older system, which loads it as a file, shows. The text under it begins with the names of the file that it is
// for, its own first, each ended by a zero byte, and one more zero byte, so that a copy never shows as a file of its
// own.
constexpr std::string_view ASIDE_PREFIX = "\xFFset aside ";

// What the next mount puts before the extension of a text set aside whose file's name is taken.
constexpr std::string_view SET_ASIDE_MARK = " (set aside)";

// So that a step which tells of many files holds up no frame.
constexpr int REFUSALS_TOLD_AT_ONCE = 8;

bool is_aside_name(std::string_view name) {
    return name.starts_with(ASIDE_PREFIX);
}

std::string_view refusal_of(std::string_view name) {
    if (name.empty())
        return "The disk needs a name";
    if (name.size() > VolumeDirectory::NAME_BYTES)
        return "Name too long for the disk";
    return is_aside_name(name) ? "A name that the disk keeps for itself" : "A zero byte in the name";
}

// After the names, a copy says what its file's own name held on the disk when it was made: the checksum of that text,
// or none.
constexpr std::string_view BESIDE = "\xFF"
                                    "beside ";

struct SetAside {
    std::vector<std::string> names;
    std::string text;
    bool tells_beside = false; // copies of an older system do not
    std::optional<uint32_t> beside;
};

// None for a file that only has such a name.
std::optional<SetAside> set_aside(std::string_view name, std::string_view text) {
    if (!is_aside_name(name))
        return std::nullopt;
    SetAside aside;
    for (size_t end; (end = text.find('\0')) != 0; text.remove_prefix(end + 1)) {
        if (end == std::string_view::npos || aside.tells_beside)
            return std::nullopt;
        const std::string_view element = text.substr(0, end);
        if (element.starts_with(BESIDE) && !aside.names.empty()) {
            aside.tells_beside = true;
            if (const std::string_view told = element.substr(BESIDE.size()); told != "none") {
                uint32_t checksum = 0;
                const auto [end_of_number, error] = std::from_chars(told.begin(), told.end(), checksum, 16);
                if (error != std::errc() || end_of_number != told.end() || told.size() != 8)
                    return std::nullopt;
                aside.beside = checksum;
            }
            continue;
        }
        if (!FileStore::is_keepable(element))
            return std::nullopt;
        aside.names.emplace_back(element);
    }
    if (aside.names.empty())
        return std::nullopt;
    aside.text = text.substr(1);
    return aside;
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
    // By name, so that of two copies for one file the next mount takes the same again.
    std::map<std::string, SetAside> set_aside_texts;
    for (int slot = 0; slot < VelmarFS::MAX_FILES && persistent(); ++slot) {
        const std::string name = volume_.name_at(slot);
        if (name.empty())
            continue;
        if (std::string text = volume_.read_file(slot); !volume_.intact(slot, text)) {
            damaged.push_back(name);
        } else if (auto aside = set_aside(name, text)) {
            set_aside_texts.emplace(name, std::move(*aside));
        } else {
            put(name, std::move(text));
            on_disk_[name] = files_.at(name).version;
        }
    }
    // A copy whose text the disk holds under a name of that file is no longer needed, and goes with the first removals.
    // Otherwise it is the file: under its name if that is free, or else under a name that says what it is.
    for (auto& [name, aside] : set_aside_texts) {
        const std::string& wanted = aside.names.front();
        asides_[name] = wanted;
        // A power cut while the disk took the name that an earlier mount gave the text leaves the copy beside it, and
        // copies of one text, whether on the disk or given a name at this mount, become one file.
        const auto holds_text = [&](const std::string& other) { return exist(other) && read(other) == aside.text; };
        bool copy = std::ranges::any_of(aside.names, holds_text);
        for (int number = 1; !copy && number <= VelmarFS::MAX_FILES; ++number)
            copy = holds_text(numbered_name(wanted, " ", SET_ASIDE_MARK, number));
        if (copy) {
            on_disk_[name] = next_serial_++;
            continue;
        }
        std::string owner = wanted;
        if (exist(owner)) {
            // The copy says what the name held when it was made. Where the name holds that still, the copy is newer,
            // and it takes the name if the name's own text is on the disk under another name too.
            std::string_view which = "a text";
            if (const auto held = volume_.entry_of(owner); held && aside.tells_beside) {
                const bool copy_is_newer = aside.beside == held->checksum;
                if (copy_is_newer && held_elsewhere(owner)) {
                    put(owner, std::move(aside.text));
                    on_disk_[name] = files_.at(owner).version;
                    continue;
                }
                which = copy_is_newer ? "a newer text" : "an older text";
            }
            owner = unused_name(owner, " ", SET_ASIDE_MARK);
            notify(fmt::format("A power cut left {} of {} set aside: it is kept as {}", which, wanted, owner));
        }
        put(owner, std::move(aside.text));
        on_disk_[name] = files_.at(owner).version;
        asides_[name] = owner;
    }
    note_what_the_disk_keeps();
    if (!persistent()) {
        files_.clear();
        on_disk_.clear();
        asides_.clear();
    } else if (!damaged.empty()) { // named, so that the user can delete what takes room and cannot be read
        notify(fmt::format("{} on the disk left out: {}", Text::counted(count_of(damaged), "damaged file"),
                           Text::join(damaged, ", ")));
    }
    list_all();
}

// Whether the text under that name is on the disk under another name as well.
bool FileStore::held_elsewhere(const std::string& name) const {
    return std::ranges::any_of(on_disk_, [&](const auto& entry) {
        return entry.first != name && !asides_.contains(entry.first) && exist(entry.first) &&
               read(entry.first) == read(name);
    });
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
    replan();
}

void FileStore::save(std::string name, std::string text, const Serial::Whose& about) {
    write(name, std::move(text));
    if (!persistent())
        return notify(in_memory_because(why_in_memory(), name), about);
    told_.erase(name); // the user asked, so the user hears the answer
    to_tell_.insert_or_assign(std::move(name), about);
}

void FileStore::put(const std::string& name, std::string text) {
    unlist(name);
    const auto [place, added] = files_.try_emplace(name, File{.serial = next_serial_, .names = {name}});
    File& file = place->second;
    if (added)
        ++next_serial_;
    file.text = std::move(text);
    file.stamp = file.changed = file.version = next_serial_++;
    // A version that neither the disk nor the save under way holds can never be what a power cut leaves.
    std::erase_if(file.versions, [&](int64_t version) {
        return std::ranges::count(on_disk_ | std::views::values, version) == 0 &&
               !(saving_ && saving_->version == version);
    });
    file.versions.push_back(file.version);
    list(name);
}

// The files that the disk is behind, in the order of their changes, are kept as they change, so that a step asks only
// them.
void FileStore::unlist(std::string_view name) {
    if (const auto file = files_.find(name); file != files_.end())
        behind_.erase(file->second.changed);
}

// So are the entries whose names hold no text of memory's file of that name, or that were set aside.
void FileStore::list(std::string_view name) {
    const auto file = files_.find(name);
    const auto held = on_disk_.find(name);
    const bool in_step = file != files_.end() && held != on_disk_.end() && held->second == file->second.version;
    if (file != files_.end() && in_step)
        behind_.erase(file->second.changed);
    else if (file != files_.end())
        behind_[file->second.changed] = {&*file, held != on_disk_.end()};
    if (held != on_disk_.end() && !in_step)
        stale_.emplace(name);
    else if (const auto stale = stale_.find(name); stale != stale_.end())
        stale_.erase(stale);
}

void FileStore::list_all() {
    behind_.clear();
    stale_.clear();
    for (const auto& [name, file] : files_)
        list(name);
    for (const auto& [name, version] : on_disk_)
        list(name);
}

std::optional<std::string> FileStore::remove(std::string name) {
    unlist(name);
    auto file = files_.extract(name);
    list(name);
    told_.erase(name);
    to_tell_.erase(name);
    replan();
    if (!file)
        return std::nullopt;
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
    if (persistent() && !is_keepable(new_name))
        throw ArgumentError("the disk keeps the names that begin with byte 0xFF and \"set aside \" for itself");
    unlist(old_name);
    unlist(new_name);
    File file = files_.extract(old_name).mapped();
    if (const auto replaced = files_.find(new_name); replaced != files_.end()) {
        file.serial = replaced->second.serial;
        files_.erase(replaced);
    } else {
        file.serial = next_serial_++;
    }
    file.stamp = file.changed = next_serial_++;
    file.names.insert(new_name);
    files_.emplace(new_name, std::move(file));
    list(old_name);
    list(new_name);
    for (const std::string& name : {old_name, new_name}) {
        told_.erase(name);
        to_tell_.erase(name);
    }
    replan();
}

std::vector<std::string> FileStore::names() const {
    std::vector<std::string> names;
    for (const auto& [name, file] : files_)
        names.push_back(name);
    return names;
}

bool FileStore::is_keepable(std::string_view name) {
    return VolumeDirectory::is_valid_name(name) && !is_aside_name(name);
}

std::string FileStore::unused_name(std::string_view wanted, std::string_view separator, std::string_view mark) const {
    for (int number = 1;; ++number)
        if (std::string name = numbered_name(wanted, separator, mark, number); !exist(name))
            return name;
}

// The first takes no number.
std::string FileStore::numbered_name(std::string_view wanted, std::string_view separator, std::string_view mark,
                                     int number) {
    return fitted_name(wanted, number == 1 ? std::string(mark) : fmt::format("{}{}{}", mark, separator, number));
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

// Asked only once the disk can take nothing more, so the reason is always the disk as it is now: a refusal lasts only
// while its cause does. The disk is called full only while the text does not fit.
std::optional<std::string> FileStore::refusal_of_file(std::string_view name) const {
    const auto reason = refusal_reason(name, files_.find(name)->second);
    return reason ? std::optional(in_memory_because(*reason, name)) : std::nullopt;
}

std::optional<std::string_view> FileStore::refusal_reason(std::string_view name, const File& file) const {
    if (!persistent() || planned())
        return std::nullopt;
    if (const auto held = on_disk_.find(name); held != on_disk_.end() && held->second == file.version)
        return std::nullopt;
    return reason_for(name, std::ssize(file.text)).value_or("Held up by another file");
}

bool FileStore::refuses(std::string_view name, int64_t bytes) const {
    return is_aside_name(name) || volume_.save_answer(name, bytes) != VelmarFS::SaveAnswer::STARTED;
}

// Why the disk would not start a save of that many bytes under the name now; none when it would.
std::optional<std::string_view> FileStore::reason_for(std::string_view name, int64_t bytes) const {
    static const std::string directory_full = fmt::format("The disk holds {} files", VelmarFS::MAX_FILES);
    if (is_aside_name(name))
        return refusal_of(name);
    using enum VelmarFS::SaveAnswer;
    switch (volume_.save_answer(name, bytes)) {
    case STARTED: return std::nullopt;
    case NO_SPACE: return "Disk full";
    case DIRECTORY_FULL: return directory_full;
    case BAD_NAME: break;
    }
    return refusal_of(name);
}

std::string FileStore::storage() const {
    switch (volume_.state()) {
    case State::READY: {
        const auto refused = std::ranges::count_if(behind_ | std::views::values, [&](const Behind& listed) {
            return refusal_reason(listed.file->first, listed.file->second).has_value();
        });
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

// Telling the user why a file is only in memory counts as work, so a loop on this tells it.
bool FileStore::unsaved() const {
    return volume_.saving() || reading_ || planned() || untold_;
}

// Worked out once for each state of memory and the disk: every change of either plans anew.
const std::optional<FileStore::Step>& FileStore::planned() const {
    if (!plan_) {
        plan_ = next_step();
        // Only a file that the disk is behind can be refused.
        untold_ = !*plan_ && std::ranges::any_of(behind_ | std::views::values, [&](const Behind& listed) {
            const auto& [name, file] = *listed.file;
            const auto reason = refusal_reason(name, file);
            const auto told = told_.find(name);
            return reason && (told == told_.end() || told->second != *reason);
        });
    }
    return *plan_;
}

void FileStore::sync_step() {
    // The entry that the step made, if any: only the files that have its text can be kept by the disk anew.
    std::optional<Entry> entered;
    if (volume_.saving()) {
        volume_.save_step();
        if (!volume_.saving() && persistent())
            entered = end_save();
    } else if (reading_) {
        read_aside();
    } else if (const std::optional<Step> step = planned()) {
        entered = take(*step);
    } else {
        return tell_refusals();
    }
    if (!persistent())
        return give_up_disk();
    if (volume_.saving() || reading_)
        return;
    replan();
    if (entered) {
        note_what_the_disk_keeps(entered->version);
        tell_if_saved(entered->name);
    }
    if (!unsaved())
        volume_.flush();
    if (!persistent())
        give_up_disk();
}

// Once the disk can take nothing more, the user hears of each file that it does not keep, once for each reason, in
// the order of the changes, a few in each step.
void FileStore::tell_refusals() {
    if (planned() || !untold_)
        return;
    if (untold_refusals_.empty()) {
        for (const Behind& listed : behind_ | std::views::values | std::views::reverse) {
            const auto& [name, file] = *listed.file;
            const auto reason = refusal_reason(name, file);
            if (const auto told = told_.find(name); reason && (told == told_.end() || told->second != *reason))
                untold_refusals_.emplace_back(name, *reason);
        }
    }
    for (int told = 0; told < REFUSALS_TOLD_AT_ONCE && !untold_refusals_.empty(); ++told) {
        auto [name, reason] = std::move(untold_refusals_.back());
        untold_refusals_.pop_back();
        const auto asked = to_tell_.find(name);
        const Serial::Whose about = asked == to_tell_.end() ? Serial::Whose() : asked->second;
        if (asked != to_tell_.end())
            to_tell_.erase(asked);
        notify(in_memory_because(reason, name), about);
        told_[name] = std::move(reason);
    }
    untold_ = !untold_refusals_.empty();
}

void FileStore::flush() {
    while (unsaved())
        sync_step();
    tell_refusals();
    if (gave_up_)
        throw Error("IOError", "The disk failed: files stay in memory");
    std::vector<std::string> lines;
    for (const auto& [name, file] : files_)
        if (auto sentence = refusal_of_file(name))
            lines.push_back(std::move(*sentence));
    if (!lines.empty())
        throw Error("IOError", Text::join(lines, "; "));
}

// The next step follows from what the disk holds against what memory has, and keeps the promise of a power cut: each
// file that the disk has kept stays there, under a name that the file has had, with its text now or one that it had
// since. Removals go first, so that a clean-up on a full disk makes room before the new files need it; then renames,
// which take one write; then saves, oldest change first. A step that would break the promise waits, and where nothing
// else can be done, the text that holds it up is copied aside first.
std::optional<FileStore::Step> FileStore::next_step() const {
    if (!persistent())
        return std::nullopt;
    // Worked out once, so that a step among many files asks each of them once. A save that the disk would not start
    // now waits, and so does every step for it: it is asked again at the next change. On a full directory, a file
    // whose name the disk does not have is refused without asking, and one that the disk has never kept can do nothing
    // at all. Nor has it a text on the disk that an entry could be wanted for.
    const bool directory_full = !volume_.has_free_slot();
    Awaited awaited;
    struct Candidate {
        const std::pair<const std::string, File>* file;
        bool refused;
    };
    std::vector<Candidate> behind;
    for (const auto& [changed, listed] : behind_) {
        const auto* file = listed.file;
        if (directory_full && !listed.named_on_disk && !file->second.kept)
            continue;
        behind.push_back(
            {file, (directory_full && !listed.named_on_disk) || refuses(file->first, std::ssize(file->second.text))});
        if (!file->second.kept)
            continue;
        awaited.texts_now.emplace_back(file->second.version, file->first);
        std::ranges::copy(file->second.versions, std::back_inserter(awaited.versions));
    }
    std::ranges::sort(awaited.texts_now);
    std::ranges::sort(awaited.versions);
    for (const auto& [name, version] : on_disk_)
        if (!asides_.contains(name))
            awaited.copies.push_back(version);
    std::ranges::sort(awaited.copies);
    // Copies set aside first: one that stays behind the file that it stood for could come back as that file. An
    // entry that holds its file's text now is wanted, so only the others are asked.
    for (const bool set_aside : {true, false}) {
        for (const std::string& name : stale_) {
            const Step removal{Action::REMOVE, name};
            if (asides_.contains(name) == set_aside && !wanted_on_disk(name, awaited) &&
                keeps_promise(outcome_of(removal)))
                return removal;
        }
    }

    // By version, so that each file finds its own quickly among many.
    HeldUnder held_under;
    for (const auto& [name, version] : on_disk_)
        if (!asides_.contains(name))
            held_under.emplace(version, name);
    std::vector<Step> held_up;
    for (const auto& [file, refused] : behind) {
        // Most files in memory have no text on the disk that a rename could bring.
        if (!held_under.contains(file->second.version) && !held_under.contains(file->second.versions.front()))
            continue;
        for (const std::string& source : rename_sources(file->first, file->second, held_under)) {
            const Step rename{Action::RENAME, source, file->first};
            if (!volume_.renames_in_one_write(source, file->first))
                continue;
            if (keeps_promise(outcome_of(rename)))
                return rename;
            if (!refused)
                held_up.push_back(rename);
        }
    }
    for (const auto& [file, refused] : behind) {
        const Step save{Action::SAVE, file->first};
        if (refused)
            continue;
        if (keeps_promise(outcome_of(save)))
            return save;
        held_up.push_back(save);
    }
    // A text in the way of a rename may have to be set aside before it can go.
    for (const std::string& name : stale_)
        if (!asides_.contains(name) && exist(name) && in_the_way(name, Way::OF_RENAME))
            held_up.push_back({Action::REMOVE, name});
    for (const Step& step : held_up)
        if (auto aside = set_aside_for(step))
            return aside;
    return std::nullopt;
}

// Entries that hold the file's text now, then the one that holds its newest text on the disk, which can follow the file
// to its name while the text now waits.
std::vector<std::string> FileStore::rename_sources(const std::string& name, const File& file,
                                                   const HeldUnder& held_under) const {
    std::vector<std::string> sources;
    const auto add = [&](int64_t version) {
        for (const auto& [range_begin, range_end] = held_under.equal_range(version);
             const auto& [held, source] : std::ranges::subrange(range_begin, range_end))
            if (source != name)
                sources.emplace_back(source);
    };
    add(file.version);
    const auto held = on_disk_.find(name);
    if (held != on_disk_.end() && std::ranges::count(file.versions, held->second) > 0)
        return sources;
    if (file.versions.front() != file.version)
        add(file.versions.front());
    return sources;
}

// Whether the entry of that name must stay although the promise may not need it: a file in memory of that name takes
// its place by a save, unless the entry is in its way, the only copy of a text that a file waits for is worth a rename
// that one write can do, and a text set aside stays until its file is on the disk as it is.
bool FileStore::wanted_on_disk(const std::string& name, const Awaited& awaited) const {
    const int64_t version = on_disk_.at(name);
    if (asides_.contains(name))
        return std::ranges::binary_search(awaited.versions, version);
    if (exist(name) && !in_the_way(name, Way::OF_SAVE_OR_RENAME))
        return true;
    if (const auto [first, last] = std::ranges::equal_range(awaited.copies, version); last - first != 1)
        return false;
    const auto [first, last] =
        std::ranges::equal_range(awaited.texts_now, version, {}, [](const auto& file) { return file.first; });
    return std::any_of(first, last, [&](const auto& file) { return volume_.renames_in_one_write(name, file.second); });
}

// Whether a text that is no longer the file's of that name, being deleted or replaced in memory, stands in the way of
// that file: of its save, which does not fit beside it, or of a rename that would bring the file's text from another
// name, which one write can do only once this name is free.
bool FileStore::in_the_way(const std::string& name, Way way) const {
    const File& file = files_.at(name);
    const int64_t version = on_disk_.at(name);
    if (std::ranges::count(file.versions, version) > 0)
        return false;
    if (way == Way::OF_SAVE_OR_RENAME && refuses(name, std::ssize(file.text)))
        return true;
    return std::ranges::any_of(on_disk_, [&](const auto& entry) {
        return entry.first != name && !asides_.contains(entry.first) &&
               std::ranges::count(file.versions, entry.second) > 0 && !volume_.renames_in_one_write(entry.first, name);
    });
}

FileStore::Outcome FileStore::outcome_of(const Step& step) const {
    switch (step.action) {
    case Action::REMOVE: return {.dropped = {step.name}};
    case Action::RENAME:
        return {.dropped = {step.name, step.new_name}, .entered = {{step.new_name, on_disk_.at(step.name)}}};
    case Action::SAVE: return {.dropped = {step.name}, .entered = {{step.name, files_.at(step.name).version}}};
    case Action::SET_ASIDE: return {.entered = {{step.name, step.version, step.new_name}}};
    }
    return {};
}

// The version under the name in the directory after the outcome, not counting what is set aside.
std::optional<int64_t> FileStore::entry_after(const std::string& name, const Outcome& outcome) const {
    for (const Entry& entry : outcome.entered)
        if (!entry.aside_for && entry.name == name)
            return entry.version;
    const auto held = on_disk_.find(name);
    if (held == on_disk_.end() || asides_.contains(name) || std::ranges::count(outcome.dropped, name) > 0)
        return std::nullopt;
    return held->second;
}

// Under one of its names, or set aside: the next mount gives such a copy the file's name, or one that says what it
// is, unless the disk holds the same text under a name of the file.
bool FileStore::keeps_file(const File& file, const Outcome& outcome) const {
    const auto has = [&](std::optional<int64_t> version) {
        return version && std::ranges::count(file.versions, *version) > 0;
    };
    if (!file.kept ||
        std::ranges::any_of(file.names, [&](const auto& name) { return has(entry_after(name, outcome)); }))
        return true;
    return std::ranges::any_of(asides_,
                               [&](const auto& aside) {
                                   return std::ranges::count(outcome.dropped, aside.first) == 0 &&
                                          has(on_disk_.at(aside.first));
                               }) ||
           std::ranges::any_of(outcome.entered,
                               [&](const Entry& entry) { return entry.aside_for && has(entry.version); });
}

// The versions under the names that the step drops. Only a file that has one of them can leave the disk by the step,
// and with many files in memory those are few.
std::vector<int64_t> FileStore::dropped_versions(const Outcome& outcome) const {
    std::vector<int64_t> versions;
    for (const std::string& name : outcome.dropped)
        if (const auto held = on_disk_.find(name); held != on_disk_.end())
            versions.push_back(held->second);
    return versions;
}

bool FileStore::keeps_promise(const Outcome& outcome) const {
    const std::vector<int64_t> dropped = dropped_versions(outcome);
    const auto untouched = [&](const File& file) {
        return !file.kept || std::ranges::none_of(dropped, [&](int64_t version) {
            return std::ranges::count(file.versions, version) > 0;
        });
    };
    return dropped.empty() || std::ranges::all_of(files_, [&](const auto& file) {
               return untouched(file.second) || keeps_file(file.second, outcome);
           });
}

// The step would drop the text that keeps a file on the disk, as when files trade places and each name holds what
// another one wants. A copy of that text under a name of the store's own keeps the file in its stead.
std::optional<FileStore::Step> FileStore::set_aside_for(const Step& held_up) const {
    const Outcome outcome = outcome_of(held_up);
    for (const auto& [name, file] : files_) {
        if (!keeps_file(file, {}) || keeps_file(file, outcome))
            continue;
        std::optional<std::pair<int64_t, std::string_view>> dropped;
        for (const std::string& entry : outcome.dropped)
            if (const auto held = on_disk_.find(entry); held != on_disk_.end())
                if (std::ranges::count(file.versions, held->second) > 0 && (!dropped || held->second > dropped->first))
                    dropped.emplace(held->second, held->first);
        if (!dropped || unreadable_.contains(dropped->first))
            return std::nullopt;
        // Only a copy that fits is worth making; without one the file waits, and is called held up.
        const int64_t bytes =
            std::ssize(aside_header(name)) +
            (file.version == dropped->first ? std::ssize(file.text) : int64_t{volume_.entry_of(dropped->second)->size});
        Step aside{
            .action = Action::SET_ASIDE, .name = unused_aside_name(), .new_name = name, .version = dropped->first};
        if (volume_.save_answer(aside.name, bytes) != VelmarFS::SaveAnswer::STARTED)
            return std::nullopt;
        return aside;
    }
    return std::nullopt;
}

std::string FileStore::unused_aside_name() const {
    std::string name;
    for (int number = 1; name.empty() || on_disk_.contains(name); ++number)
        name = fmt::format("{}{}", ASIDE_PREFIX, number);
    return name;
}

std::optional<FileStore::Entry> FileStore::take(const Step& step) {
    switch (step.action) {
    case Action::REMOVE:
        volume_.remove(step.name);
        on_disk_.erase(step.name);
        asides_.erase(step.name);
        list(step.name);
        break;
    case Action::RENAME: {
        if (!volume_.rename(step.name, step.new_name))
            break;
        const int64_t version = on_disk_.at(step.name);
        on_disk_[step.new_name] = version;
        on_disk_.erase(step.name);
        list(step.name);
        list(step.new_name);
        return Entry{step.new_name, version};
    }
    case Action::SAVE: start_save(step.name); break;
    case Action::SET_ASIDE: start_aside(step);
    }
    return std::nullopt;
}

// Asked only for a save that the disk starts.
void FileStore::start_save(const std::string& name) {
    if (volume_.begin_save(name, read(name)) == VelmarFS::SaveAnswer::STARTED)
        saving_ = Entry{name, files_.at(name).version};
}

// The copy needs room as a save does, and only one that fits is asked for. An older text, which only the disk has, is
// first read a block a step and checked.
void FileStore::start_aside(const Step& step) {
    const File& file = files_.at(step.new_name);
    if (file.version != step.version && !(fetched_ && fetched_->first == step.version)) {
        const auto held = std::ranges::find(on_disk_, step.version, &std::pair<const std::string, int64_t>::second);
        for (int slot = 0; slot < VelmarFS::MAX_FILES; ++slot)
            if (volume_.name_at(slot) == held->first)
                reading_ = ReadingAside{step.version, volume_.begin_read(slot)};
        return;
    }
    const std::string& text = file.version == step.version ? file.text : fetched_->second;
    if (volume_.begin_save(step.name, aside_header(step.new_name) + text) == VelmarFS::SaveAnswer::STARTED)
        saving_ = Entry{step.name, step.version, step.new_name};
    fetched_.reset();
}

void FileStore::read_aside() {
    VelmarFS::Reading& reading = reading_->reading;
    if (!volume_.read_step(reading))
        return;
    if (volume_.intact(reading.slot, reading.text)) {
        fetched_.emplace(reading_->version, std::move(reading.text));
    } else { // a copy of it would only spread the damage
        unreadable_.insert(reading_->version);
        forget_damaged(reading_->version);
    }
    reading_.reset();
}

// A text that the disk holds damaged is one that the next mount leaves out, so it keeps no file on the disk: it stands
// in the way of the file's newer text like any other that is no longer the file's. Only an older text is ever read
// back, so the file's text now stays.
void FileStore::forget_damaged(int64_t version) {
    for (File& file : files_ | std::views::values) {
        if (file.version == version || std::erase(file.versions, version) == 0)
            continue;
        file.kept = std::ranges::any_of(file.versions, [&](int64_t other) {
            return std::ranges::any_of(file.names, [&](const auto& name) { return entry_after(name, {}) == other; }) ||
                   std::ranges::any_of(asides_, [&](const auto& aside) { return on_disk_.at(aside.first) == other; });
        });
    }
}

// The names of the file, its own first, then what its own name holds on the disk beside the copy, so that the next
// mount can tell which of the two is newer.
std::string FileStore::aside_header(const std::string& owner) const {
    std::string header = owner + '\0';
    for (const std::string& name : files_.at(owner).names)
        if (name != owner)
            header += name + '\0';
    const auto beside = volume_.entry_of(owner);
    header += beside ? fmt::format("{}{:08x}", BESIDE, beside->checksum) : fmt::format("{}none", BESIDE);
    return header.append(2, '\0');
}

FileStore::Entry FileStore::end_save() {
    on_disk_[saving_->name] = saving_->version;
    list(saving_->name);
    if (saving_->aside_for)
        asides_[saving_->name] = *saving_->aside_for;
    return std::exchange(saving_, std::nullopt).value();
}

// A version of a file that the disk holds under one of its names, or set aside, is the newest that a power cut can
// leave of it; once that is the text now under its own name, its other names no longer count.
// Only the files that have that version, when one is given.
void FileStore::note_what_the_disk_keeps(std::optional<int64_t> version) {
    for (auto& [name, file] : files_) {
        if (version && std::ranges::count(file.versions, *version) == 0)
            continue;
        const auto held = [&](int64_t version) {
            return std::ranges::any_of(file.names,
                                       [&](const auto& other) { return entry_after(other, {}) == version; }) ||
                   std::ranges::any_of(asides_, [&](const auto& aside) { return on_disk_.at(aside.first) == version; });
        };
        const auto newest = std::ranges::find_if(file.versions.rbegin(), file.versions.rend(), held);
        if (newest == file.versions.rend())
            continue;
        file.kept = true;
        file.versions.erase(file.versions.begin(), std::prev(newest.base()));
        if (entry_after(name, {}) == file.versions.front())
            file.names = {name};
    }
}

void FileStore::tell_if_saved(const std::string& name) {
    const auto held = on_disk_.find(name);
    if (!exist(name) || held == on_disk_.end() || held->second != files_.at(name).version)
        return;
    told_.erase(name);
    if (const auto asked = to_tell_.find(name); asked != to_tell_.end()) {
        const Serial::Whose about = asked->second;
        to_tell_.erase(asked);
        notify("Saved " + name, about);
    }
}

void FileStore::give_up_disk() {
    on_disk_.clear();
    asides_.clear();
    to_tell_.clear();
    saving_.reset();
    reading_.reset();
    fetched_.reset();
    list_all();
    replan();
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
    asides_.clear();
    saving_.reset();
    reading_.reset();
    fetched_.reset();
    unreadable_.clear();
    told_.clear();
    gave_up_ = false;
    volume_.format();
    // In the order of creation.
    for (auto& [name, file] : files_) {
        file.changed = file.serial;
        file.kept = false;
        file.versions = {file.version};
        file.names = {name};
    }
    list_all();
    replan();
    return storage();
}

void FileStore::show_notices_with(ShowNotice show) {
    show_notice_ = std::move(show);
    for (const std::string& text : std::exchange(kept_notices_, {}))
        show_notice_(text);
}

void FileStore::notify(const std::string& text, const Serial::Whose& about) {
    Serial::log_about(about, "files: {}", text);
    if (show_notice_)
        show_notice_(text);
    else
        kept_notices_.push_back(text);
}
