/*
 * Joins a file list, a preview, a search field and a rename field into one state, and carries out
 * the changes to files through FileCatalog. Most changes end in refresh() or reveal(), which
 * rebuild the list and then drop a preview or a rename whose file has gone. A rename and a
 * deletion each hold a name in an optional, which is emptied as the action is carried out.
 */
#include "apps/files/file_browser.h"

#include "apps/files/recent_files.h"
#include "lib/base/text.h"
#include "lib/desktop/wm.h"
#include "lib/storage/file_store.h"
#include "lib/system/apps.h"
#include "lib/system/velmar.h"
#include "lib/ui/clipboard.h"

using Velmar::files;

namespace {

// Answers why a name cannot be taken, or nothing if it can. The two rules of the disk count only
// while the store is persistent.
std::optional<std::string> objection_to(const std::string& new_name) {
    if (new_name.empty())
        return "A file needs a name";
    if (files().exist(new_name))
        return new_name + " already exists";
    if (files().persistent() && !VolumeDirectory::is_valid_name(new_name))
        return fmt::format("The disk cannot keep this name: at most {} bytes", VolumeDirectory::NAME_BYTES);
    if (files().persistent() && !FileStore::is_keepable(new_name))
        return "The disk keeps this name for itself";
    return std::nullopt;
}

// Takes the first line without its slashes, so "a/b" followed by a second line gives "ab". Without
// a line feed, find() gives npos and the whole text is taken.
std::string pasted_name() {
    const std::string_view text = Clipboard::text();
    return Text::replace_all(text.substr(0, text.find('\n')), "/", "");
}

} // namespace

void FileBrowser::refresh() {
    list_.rebuild(search_.text());
    let_go_of_missing_files();
}

void FileBrowser::let_go_of_missing_files() {
    if (preview_.is_open() && !files().exist(*preview_.name()))
        preview_.close();
    // A rename also ends when the filter or the query hides its file, as there is no row left to
    // edit it in.
    if (renaming_ && !list_.row_of(*renaming_))
        renaming_.reset();
}

bool FileBrowser::poll() {
    const bool out_of_date = list_.is_out_of_date();
    if (out_of_date)
        refresh();
    // The preview must come first in this expression: after a true out_of_date, the || would skip
    // its refresh.
    return preview_.refresh() || out_of_date;
}

void FileBrowser::reveal(const std::string& name) {
    search_.clear();
    list_.reveal(name);
    let_go_of_missing_files();
}

void FileBrowser::select_row(int row) {
    list_.select(row);
    if (const auto name = list_.selected_file(); name && preview_.is_open())
        preview_.show(*name);
}

void FileBrowser::open_selected() {
    const auto name = list_.selected_file();
    if (!name)
        return;
    RecentFiles::remember(*name);
    if (const std::string app(FileKind::of(*name).app); Apps::find(app))
        Velmar::open_file(app, *name);
    else
        preview_.show(*name);
}

void FileBrowser::toggle_preview() {
    // With nothing selected and no preview open, both names are empty and equal, and closing
    // changes nothing. An open preview stays if nothing is selected.
    if (const auto name = list_.selected_file(); name == preview_.name())
        preview_.close();
    else if (name)
        preview_.show(*name);
}

void FileBrowser::close_preview_or_search() {
    if (preview_.is_open()) {
        preview_.close();
    } else if (!search_.empty()) {
        search_.clear();
        refresh();
    }
}

void FileBrowser::new_file() {
    // reveal() selects the new file, and start_rename() takes its name from that selection.
    reveal(FileCatalog::create());
    start_rename();
}

void FileBrowser::duplicate_selected() {
    const auto name = list_.selected_file();
    if (!name || !files().exist(*name))
        return refresh();
    const std::string copy = FileCatalog::duplicate(*name);
    reveal(copy);
    Velmar::wm().notify("Copied to " + copy);
}

void FileBrowser::search_key(const KeyEvent& event) {
    if (event.key == Key::ESC)
        search_.clear();
    if (event.key == Key::ESC || event.key == Key::ENTER || event.key == Key::DOWN || event.key == Key::TAB)
        searching_ = false;
    // Leaving the search rebuilds the list in any case, which also applies the query that ESC has
    // just cleared. While typing goes on, the field's answer decides.
    if (!searching_ || search_.key(event))
        refresh();
}

void FileBrowser::start_rename() {
    renaming_ = list_.selected_file();
    if (!renaming_)
        return;
    searching_ = false;
    rename_.set_text(*renaming_);
    rename_.select_all();
}

void FileBrowser::rename_key(const KeyEvent& event) {
    if (event.key == Key::ENTER)
        commit_rename();
    else if (event.key == Key::ESC)
        renaming_.reset();
    else if (event.is_ctrl(Key::V))
        rename_.insert(pasted_name());
    else if (event.character != '/')
        rename_.key(event);
}

void FileBrowser::commit_rename() {
    // The rename is over before anything is checked, so a refused name ends it too. There must be
    // one under way, or value() throws.
    const std::string old_name = std::exchange(renaming_, std::nullopt).value();
    const std::string new_name(Text::strip(rename_.text()));
    if (!files().exist(old_name))
        return refresh();
    // This comes before the objections, since the file's own name would be refused as one that
    // already exists.
    if (new_name == old_name)
        return;
    if (const auto objection = objection_to(new_name))
        return Velmar::wm().notify(*objection);

    FileCatalog::rename(old_name, new_name);
    if (preview_.name() == old_name)
        preview_.show(new_name);
    refresh();
    // The refresh looked for the old name, so the new one is selected here. If the filter or the
    // query hides it, the selection keeps its row.
    list_.select(list_.row_of(new_name).value_or(list_.selected()));
}

void FileBrowser::confirm_delete() {
    if (const std::string name = std::exchange(deleting_, std::nullopt).value(); files().exist(name)) {
        FileCatalog::remove(name);
        Velmar::wm().notify("Deleted " + name);
    }
    refresh();
}
