#pragma once

#include <functional>
#include <map>
#include <set>

#include "lib/storage/velmar_fs.h"

// The table of named text files that every app uses. Apps only touch memory; the changes reach the disk behind their
// back, a small piece in each scheduler round. Without a usable disk the files last for the run.
class FileStore {
public:
    using ShowNotice = std::function<void(const std::string& text)>;

    // Mounts the volume and reads every file. On a new disk, or without one, it begins with the default files.
    explicit FileStore(VelmarFS volume = VelmarFS());
    FileStore(const FileStore&) = delete;

    bool exist(std::string_view name) const { return files_.contains(name); }
    std::optional<std::string> get(std::string_view name) const;
    // Empty for a missing file. The reference holds until that file is written or removed.
    const std::string& read(std::string_view name) const;
    // Changes whenever the file under that name is written, removed, or replaced by a rename onto it, and never comes
    // back; none for a missing file. A window that remembers it can tell that something else changed its file.
    std::optional<int64_t> version(std::string_view name) const;
    void write(std::string name, std::string text);
    // Writes, and then tells the user in the store's own words whether the disk keeps the file: "Saved NAME" once it
    // holds this version, or else why the file is only in memory.
    void save(std::string name, std::string text);
    // Answers the text that the file had.
    std::optional<std::string> remove(std::string name);
    // Unlike a write and a removal, it never leaves the disk without the file, nor without the file that it replaces:
    // a power cut leaves that name with its old text or the new. Where no single write can switch the name over, the
    // file is saved afresh under the new name and leaves the old one after that. While the files are on a disk, it
    // refuses a name that the disk cannot keep with an ArgumentError; so it does a missing file.
    void rename(std::string old_name, std::string new_name);
    // In byte order.
    std::vector<std::string> names() const;
    // The wanted name if it is free, else the first free one with a number: "sum2.rb", or with a separator "sum-2.rb".
    std::string unused_name(std::string_view wanted, std::string_view separator = "") const;
    // The name with a suffix before its extension. A dot at the very start begins no extension.
    static std::string with_suffix(std::string_view name, std::string_view suffix);

    // Whether files survive a reboot.
    bool persistent() const { return volume_.ready(); }
    // Whether there is disk work to do. A file that waits for room is not counted, so a loop on this ends.
    bool unsaved() const { return !changed_.empty() || !renamed_.empty() || volume_.saving(); }
    // Why a file is not kept by the disk, as "Disk full: NAME is only in memory"; none while the disk keeps it or is
    // about to.
    std::optional<std::string> only_in_memory(std::string_view name) const;
    int64_t disk_bytes() const { return persistent() ? volume_.capacity_bytes() : 0; }
    int64_t disk_free_bytes() const { return persistent() ? volume_.free_bytes() : 0; }
    // Where the files are, in a few words for a status bar; it counts the files that the disk does not take.
    std::string storage() const;

    // The body of the task 'disk'.
    [[noreturn]] void write_behind(ShowNotice show, const std::function<void()>& yield);
    // Passes on the notices that were kept since start-up, and all later ones.
    void show_notices_with(ShowNotice show);
    // Does one piece of disk work, if there is any.
    void sync_step();
    // Does all of it now, then raises an IOError that names every file which the disk could not take, and why.
    void flush();

    // Erases the disk and saves the files to it. That disk may hold the PC's own system, so its model has to be given.
    // Answers a text for the prompt.
    std::string format_disk(std::string_view model = "");

private:
    struct File {
        std::string text;
        int64_t serial; // counts up in the order that names were added
        int64_t version = 0;
    };

    void load_or_start_fresh();
    void load_from_disk();
    void create_default_files();
    void put(const std::string& name, std::string text);

    void queue(const std::string& name);
    void rename_on_disk();
    void save_renamed_files_afresh();
    void start_next_change();
    void start_save(const std::string& name);
    void end_save();
    void leave_out(const std::string& name, std::string_view reason);
    void retry_left_out();
    bool waits_for_disk(const std::string& name) const;
    void let_go_of_old_names();
    void give_up_disk();
    std::string why_in_memory() const;
    void notify(const std::string& text);

    VelmarFS volume_;
    std::map<std::string, File, std::less<>> files_;
    int64_t next_serial_ = 0;
    int64_t next_version_ = 0;
    // The names whose text, or whose absence, the disk does not have yet; oldest first.
    std::vector<std::string> changed_;
    // Old and new names, oldest first. They reach the disk before any other change, which may build on them.
    std::vector<std::pair<std::string, std::string>> renamed_;
    // The names that found no room and wait for a removal, and those of which the user has been told so.
    std::vector<std::string> left_out_;
    std::set<std::string> told_left_out_;
    // Why the disk does not have a file: it found no room, or refused the name.
    std::map<std::string, std::string, std::less<>> refused_;
    // Renamed files saved afresh under their new names, and the old names, which stay on the disk until those saves
    // are in.
    std::set<std::string> fresh_, held_;
    std::optional<std::string> saving_;
    // The names whose user waits to hear that the disk keeps them.
    std::set<std::string> to_tell_;
    bool gave_up_ = false;
    std::vector<std::string> kept_notices_;
    ShowNotice show_notice_;
};
