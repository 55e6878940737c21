#pragma once

#include <functional>
#include <map>
#include <set>

#include "lib/platform/serial.h"
#include "lib/storage/velmar_fs.h"

// The table of named text files that every app uses. Apps only touch memory; the changes reach the disk behind their
// back, a small piece in each scheduler round, each piece chosen by comparing what the disk holds with what memory has.
// Without a usable disk the files last for the run.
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
    // holds this version, or else why the file is only in memory. What the log says so counts in the part of the
    // program that asked, `about`: an app that a program opened saves for it.
    void save(std::string name, std::string text, const Serial::Whose& about = {});
    // Answers the text that the file had.
    std::optional<std::string> remove(std::string name);
    // Unlike a write and a removal, it never leaves the disk without the file, nor without the file that it replaces:
    // a power cut leaves that name with its old text or the new. Where no single write can switch the name over, the
    // file is saved afresh under the new name and leaves the old one after that. While the files are on a disk, it
    // refuses a name that the disk cannot keep with an ArgumentError; so it does a missing file.
    void rename(std::string old_name, std::string new_name);
    // In byte order.
    std::vector<std::string> names() const;
    // Whether the disk can keep a file under that name: it takes 1 to 48 bytes, none of them zero, and keeps the names
    // that begin with byte 0xFF and "set aside " for what the store sets aside.
    static bool is_keepable(std::string_view name);
    // A name for a text of the user's that no file has and that the disk takes: the wanted one with the mark before
    // its extension, then with the separator and a number, "sum2.rb", or with a dash "sum-2.rb", "sum-copy-2.rb". A
    // name too long for the disk loses the end of its stem, never its extension, mark or number.
    std::string unused_name(std::string_view wanted, std::string_view separator = "", std::string_view mark = "") const;

    // Whether files survive a reboot.
    bool persistent() const { return volume_.ready(); }
    // Whether there is disk work to do, or a file left in memory to tell of. A file that waits for room is not
    // counted, so a loop on this ends.
    bool unsaved() const;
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
    // A text is known by its version, which a write makes anew and a rename carries to the new name.
    struct File {
        std::string text;
        int64_t serial;  // counts up in the order that names were added
        int64_t version; // of the text
        int64_t changed; // orders the changes that the disk has yet to take, oldest first
        int64_t stamp;   // new at each write of the name and each rename onto it
        // What a power cut must leave of the file: while kept, the disk holds one of these versions (the first is the
        // newest that reached the disk, then those written since, the last being the text now) under one of the names.
        // The names are those that the file has had since that version reached the disk, its own last.
        bool kept = false;
        std::vector<int64_t> versions;
        std::set<std::string> names;
    };
    enum class Action { REMOVE, RENAME, SAVE, SET_ASIDE };
    // The name with a suffix before its extension, cut to what the disk takes. A dot at the very start begins no
    // extension.
    static std::string fitted_name(std::string_view name, std::string_view suffix);
    // The wanted name with the mark, then with the separator and a number from 2 on, fitted to the disk.
    static std::string numbered_name(std::string_view wanted, std::string_view separator, std::string_view mark,
                                     int number);
    // A removal or a save of the name, a rename of it to the new name, or a copy of the version set aside under the
    // name for the file that will have the new name, so that the file which waits can go ahead.
    struct Step {
        Action action;
        std::string name, new_name;
        int64_t version = 0;
    };
    // An older text that a copy set aside needs, read from the disk a block a step.
    struct ReadingAside {
        int64_t version;
        VelmarFS::Reading reading;
    };
    enum class Way { OF_RENAME, OF_SAVE_OR_RENAME };
    // What a step leaves in the disk's directory: the names that it drops, then the entries that it makes.
    struct Entry {
        std::string name;
        int64_t version;
        std::optional<std::string> aside_for;
    };
    struct Outcome {
        std::vector<std::string> dropped;
        std::vector<Entry> entered;
    };

    void load_or_start_fresh();
    void load_from_disk();
    void create_default_files();
    void put(const std::string& name, std::string text);
    bool held_elsewhere(const std::string& name) const;
    void unlist(std::string_view name);
    void list(std::string_view name);
    void list_all();

    void replan() {
        plan_.reset();
        untold_refusals_.clear();
    }
    const std::optional<Step>& planned() const;
    std::optional<Step> next_step() const;
    // The names on the disk, those set aside left out, by the version of the text under them.
    using HeldUnder = std::multimap<int64_t, std::string_view>;
    std::vector<std::string> rename_sources(const std::string& name, const File& file,
                                            const HeldUnder& held_under) const;
    // What the files that the disk is behind wait for: their texts now, by version, and every version that a power cut
    // may leave of them; and how many entries hold each version.
    struct Awaited {
        std::vector<std::pair<int64_t, std::string_view>> texts_now; // in order
        std::vector<int64_t> versions;                               // in order
        std::vector<int64_t> copies; // the versions of the entries, not those set aside, in order
    };
    bool wanted_on_disk(const std::string& name, const Awaited& awaited) const;
    bool in_the_way(const std::string& name, Way way) const;
    Outcome outcome_of(const Step& step) const;
    std::optional<int64_t> entry_after(const std::string& name, const Outcome& outcome) const;
    bool keeps_file(const File& file, const Outcome& outcome) const;
    std::vector<int64_t> dropped_versions(const Outcome& outcome) const;
    bool keeps_promise(const Outcome& outcome) const;
    std::optional<Step> set_aside_for(const Step& held_up) const;
    std::string unused_aside_name() const;
    std::optional<Entry> take(const Step& step);
    void start_save(const std::string& name);
    void start_aside(const Step& step);
    void read_aside();
    void forget_damaged(int64_t version);
    std::string aside_header(const std::string& owner) const;
    Entry end_save();
    void note_what_the_disk_keeps(std::optional<int64_t> version = std::nullopt);
    // The disk keeps the file of that name as it is in memory now.
    void tell_if_saved(const std::string& name);
    void give_up_disk();
    std::optional<std::string> refusal_of_file(std::string_view name) const;
    std::optional<std::string_view> refusal_reason(std::string_view name, const File& file) const;
    std::optional<std::string_view> reason_for(std::string_view name, int64_t bytes) const;
    bool refuses(std::string_view name, int64_t bytes) const;
    void tell_refusals();
    std::string why_in_memory() const;
    void notify(const std::string& text, const Serial::Whose& about = {});

    VelmarFS volume_;
    std::map<std::string, File, std::less<>> files_;
    struct Behind {
        const std::pair<const std::string, File>* file;
        bool named_on_disk;
    };
    // The files whose text now the disk does not hold under their names, by the order of their changes.
    std::map<int64_t, Behind> behind_;
    // The names on the disk whose entries do not hold the text now of memory's file of that name.
    std::set<std::string, std::less<>> stale_;
    int64_t next_serial_ = 0;
    // What the disk holds: each name, and the version of the text under it.
    std::map<std::string, int64_t, std::less<>> on_disk_;
    // The names on the disk that the store made for a text set aside, each with the name of the file that it was for.
    std::map<std::string, std::string, std::less<>> asides_;
    // Why the user was last told that each file is only in memory; a file's refusal is told once until it changes.
    std::map<std::string, std::string, std::less<>> told_;
    std::optional<Entry> saving_; // the entry that the save under way makes
    std::optional<ReadingAside> reading_;
    std::optional<std::pair<int64_t, std::string>> fetched_;
    // Versions whose text the disk does not hold intact, so that no copy of them is made.
    std::set<int64_t> unreadable_;
    // The next step for memory and the disk as they are, once worked out; none while the disk has all it can take.
    mutable std::optional<std::optional<Step>> plan_;
    // Whether the user has yet to hear of a file that the disk does not keep, once the plan has no step.
    mutable bool untold_ = false;
    // Which files the user is yet to hear of, and why, the first last.
    std::vector<std::pair<std::string, std::string>> untold_refusals_;
    // The names whose user waits to hear that the disk keeps them, and whose the lines are that tell it.
    std::map<std::string, Serial::Whose> to_tell_;
    bool gave_up_ = false;
    std::vector<std::string> kept_notices_;
    ShowNotice show_notice_;
};
