/*
 * Reads the debug information of an image's .cpp units on several threads and merges it into one
 * DebugInfo. Each worker opens the image for itself and draws unit numbers from a shared atomic
 * counter. The units come in the same order from each handle, so a number means the same unit to
 * every worker and also names its slot in the results. Merging waits for the workers and goes by
 * unit number, so the outcome does not depend on their timing.
 */
#include "tools/xray/debug_info.h"

#include <algorithm>
#include <atomic>
#include <future>
#include <thread>

#include <fcntl.h>
#include <gelf.h>
#include <unistd.h>

#include "lib/base/error.h"
#include "tools/xray/unit_reader.h"

namespace {

// An open image. The library's handle must not be shared between threads.
class ImageFile {
public:
    explicit ImageFile(const std::string& path)
        : descriptor_(open(path.c_str(), O_RDONLY)), dwarf_(dwarf_begin(descriptor_, DWARF_C_READ)) {
        if (!dwarf_)
            throw ArgumentError("{}: {}", path, dwarf_errmsg(-1));
    }
    // A copy would end the same handle and close the same descriptor twice.
    ImageFile(const ImageFile&) = delete;
    ~ImageFile() {
        dwarf_end(dwarf_);
        close(descriptor_);
    }

    // Which leaves out the interpreter and the C library.
    std::vector<Die> cpp_units() const {
        std::vector<Die> units;
        Dwarf_Die unit;
        for (Dwarf_CU* at = nullptr; dwarf_get_units(dwarf_, at, &at, nullptr, nullptr, &unit, nullptr) == 0;)
            if (Die(unit).name().ends_with(".cpp"))
                units.emplace_back(unit);
        return units;
    }

    std::map<uint64_t, DebugInfo::Symbol> function_symbols() const {
        std::map<uint64_t, DebugInfo::Symbol> symbols;
        Elf* elf = dwarf_getelf(dwarf_);
        for (Elf_Scn* section = nullptr; (section = elf_nextscn(elf, section));) {
            GElf_Shdr header;
            if (gelf_getshdr(section, &header)->sh_type != SHT_SYMTAB)
                continue;
            GElf_Sym symbol;
            // gelf_getsym answers null past the last symbol, which ends the loop. If several
            // functions share an address, try_emplace keeps the first.
            for (int index = 0; gelf_getsym(elf_getdata(section, nullptr), index, &symbol); ++index)
                if (GELF_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_size > 0)
                    symbols.try_emplace(symbol.st_value, elf_strptr(elf, header.sh_link, symbol.st_name),
                                        symbol.st_size);
        }
        return symbols;
    }

private:
    // Must stay declared before dwarf_: members are initialised in this order, and dwarf_begin
    // needs the open descriptor.
    int descriptor_;
    Dwarf* dwarf_;
};

} // namespace

DebugInfo DebugInfo::read(const std::string& image_path, const std::string& source_root) {
    const ImageFile image(image_path);
    // Sized in advance, so that workers write to separate slots and the vector never moves under
    // them.
    std::vector<DebugInfo> results(image.cpp_units().size());
    std::atomic<size_t> next = 0;
    const auto work = [&] {
        // Declared before the units, which refer to this handle and so must be gone before it
        // closes.
        const ImageFile own(image_path);
        const std::vector<Die> units = own.cpp_units();
        for (size_t index; (index = next++) < units.size();)
            results[index] = UnitReader(units[index], source_root).read();
    };
    std::vector<std::future<void>> workers(std::max(std::thread::hardware_concurrency(), 1u));
    std::ranges::generate(workers, [&] { return std::async(std::launch::async, work); });

    DebugInfo all{.symbols = image.function_symbols()};
    for (auto& worker : workers)
        worker.get();
    for (DebugInfo& result : results)
        all.merge(std::move(result));
    // CodeListing searches the rows by halving, which needs them sorted by address. The stable
    // sort keeps rows with equal addresses in merge order.
    std::ranges::stable_sort(all.rows, {}, &LineRow::address);
    return all;
}

void DebugInfo::merge(DebugInfo&& later) {
    classes.merge(later.classes);
    inline_calls.merge(later.inline_calls);
    // A map's merge moves over only the keys that are new, so what stays behind in later.functions
    // is exactly the functions known already. The loop below adds their findings to the known
    // entry.
    functions.merge(later.functions);
    for (auto& [key, again] : later.functions) {
        Function& known = functions.at(key);
        known.inlined_somewhere |= again.inlined_somewhere;
        known.entries.merge(again.entries);
    }
    // The file pointers lead into the other object's set, which does not outlive the merge for
    // long, so each is replaced by one to the equal name in this set. Null stays null.
    for (const auto& [address, file, line] : later.rows)
        rows.push_back({address, file ? &*files.insert(*file).first : nullptr, line});
}
